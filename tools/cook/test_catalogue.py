"""Tests for the committed catalogue data/music.json and its cook sources.
Run from tools/cook:  python3 -m unittest test_catalogue
"""

import json
import os
import re
import sys
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_files  # noqa: E402
import manifest  # noqa: E402
import rcc  # noqa: E402
import sources  # noqa: E402

CATALOGUE = os.path.join(HERE, "..", "..", "data", "music.json")
CLDR = "/usr/share/unicode/cldr/common/annotations/"
LANG = {"string1": "ru", "string1_EN": "en", "string1_ES": "es", "string1_FR": "fr",
        "string1_DE": "de", "string1_HI": "hi", "string1_FI": "fil", "string1_IN": "id"}

# The emoji that shows each animal, where Unicode has one that CLDR (41) names (the sea lion,
# `seal`, has none: 🦭 is the seal).
EMOJI = dict(cat="🐈", dog="🐕", cow="🐄", horse="🐎", pig="🐖", sheep="🐑", goat="🐐", hen="🐔",
             rooster="🐓", duck="🦆", turkey="🦃", rabbit="🐇", mouse="🐁", grasshopper="🦗",
             bull="🐂", frog="🐸", bee="🐝", owl="🦉", squirrel="🐿",
             fox="🦊", bear="🐻", lion="🦁", tiger="🐅", elephant="🐘",
             zebra="🦓", monkey="🐒", gorilla="🦍", deer="🦌", camel="🐫", dromedary="🐪", hippo="🦛",
             koala="🐨", penguin="🐧", dolphin="🐬", whale="🐋", beaver="🦫", bison="🦬")

# Names that differ from every CLDR name and keyword of the emoji, on purpose.
CLDR_DEVIATIONS = {
    ("hen", "en"): "the animal is the hen; CLDR names the emoji 'chicken'",
    ("mouse", "hi"): "चूहा is the everyday word; CLDR has the literary मूषक",
    ("bull", "es"): "a bull, not the ox CLDR names",
    ("bull", "fr"): "a bull, not the ox CLDR names",
    ("bull", "hi"): "a bull, not the ox CLDR names",
    ("bull", "id"): "a bull, not the ox CLDR names",
    ("squirrel", "ru"): "the photo and recording are a squirrel; the emoji is a chipmunk",
    ("squirrel", "de"): "the photo and recording are a squirrel; the emoji is a chipmunk",
    ("squirrel", "fil"): "the photo and recording are a squirrel; the emoji is a chipmunk",
    ("fox", "fil"): "Tagalog soro instead of CLDR's English 'fox'",
    ("camel", "fil"): "Tagalog kamelyo instead of CLDR's English 'camel'",
    ("tiger", "hi"): "CLDR's शेर means lion; a tiger is बाघ",
    ("grasshopper", "hi"): "CLDR writes 'टिड्डा, झींगुर' as one name",
    ("camel", "hi"): "ऊँट, the dictionary spelling; CLDR writes ऊंट for the two-humped camel",
    ("dromedary", "hi"): "Arabian camel, shorter than CLDR's one-humped camel for a button",
    ("beaver", "id"): "berang-berang is the word children know; CLDR has the rare biwara",
    ("dromedary", "fil"): "Filipino dromedaryo instead of CLDR's English 'dromedary'",
    ("hippo", "fil"): "Filipino hipopotamo instead of CLDR's English 'hippopotamus'",
    ("penguin", "fil"): "Filipino pengguwin instead of CLDR's English 'penguin'",
    ("dolphin", "fil"): "Tagalog lumba-lumba instead of CLDR's English 'dolphin'",
    ("beaver", "fil"): "Filipino kastor instead of CLDR's English 'beaver'",
}

# Filipino names that are the English word: loanwords Filipino writes so.
FILIPINO_LOANWORDS = {"zebra", "koala", "bison"}


def load():
    with open(CATALOGUE, encoding="utf-8") as f:
        return json.load(f)


class CatalogueTest(unittest.TestCase):
    def test_shape(self):
        cat = load()
        self.assertEqual(len(cat), 48, "four pages of twelve")
        self.assertEqual(check_files.check_catalogue(cat), [])
        self.assertEqual([e["image1"] for e in cat[:10]],
                         ["cat", "dog", "cow", "horse", "pig", "sheep", "goat", "hen", "rooster", "duck"])
        for field in ("image1", "music", "text1"):
            values = [e[field] for e in cat]
            self.assertEqual(len(set(values)), 48, field + " must be unique")
            for v in values:
                self.assertRegex(v, r"^[a-z][a-z0-9_]*(/[a-z][a-z0-9_]*)?$", field)
        self.assertTrue(all(e["skrit"] is False for e in cat))

    def test_names_are_written_as_in_a_dictionary(self):
        for e in load():
            with self.subTest(e["image1"]):
                for member in LANG:
                    self.assertEqual(e[member], e[member].strip())
                self.assertRegex(e["string1"], r"^[а-яё][а-яё -]*$")
                self.assertRegex(e["string1_HI"], r"^[\u0900-\u097F ]+$")
                self.assertTrue(e["string1_DE"][0].isupper(), "German nouns are capitalised")
                for member in ("string1_EN", "string1_ES", "string1_FR", "string1_FI", "string1_IN"):
                    self.assertTrue(e[member][0].islower(), member + " is a common noun")

    def test_filipino_names_are_filipino_words(self):
        english = {e["string1_FI"] for e in load() if e["string1_FI"] == e["string1_EN"]}
        self.assertEqual(english, FILIPINO_LOANWORDS)

    @unittest.skipUnless(os.path.isdir(CLDR), "needs unicode-cldr-core")
    def test_names_match_cldr_annotations(self):
        words = {}
        for lang in LANG.values():
            d = words.setdefault(lang, {})
            for a in ET.parse(os.path.join(CLDR, lang + ".xml")).getroot().iter("annotation"):
                d.setdefault(a.get("cp"), set()).update(w.strip().lower() for w in a.text.split("|"))
        unused = set(CLDR_DEVIATIONS)
        for e in load():
            cp = EMOJI.get(e["image1"])
            if not cp:
                continue
            for member, lang in LANG.items():
                key = (e["image1"], lang)
                if e[member].lower() in words[lang].get(cp, set()):
                    self.assertNotIn(key, CLDR_DEVIATIONS, "listed as a deviation but matches CLDR")
                    continue
                with self.subTest(key):
                    self.assertTrue(key in CLDR_DEVIATIONS, "%r is not a CLDR name of %s" % (e[member], cp))
                unused.discard(key)
        self.assertEqual(unused, set(), "deviations for names no longer in the catalogue")

    def test_every_animal_has_sources(self):
        members = {}
        for e in load():
            with self.subTest(e["image1"]):
                s = sources.ANIMALS[e["image1"]]
                self.assertTrue(s.get("sounds"), "a recording")
                self.assertTrue(s.get("photos"), "a photograph")
                for ref in s["photos"] + s["sounds"]:
                    path = sources.input_file(ref)
                    if not os.path.exists(path):
                        continue   # the package is not installed here
                    if sources.is_gcompris(ref):
                        if path not in members:
                            members[path] = rcc.Rcc(path).files()
                        self.assertIn(sources.gcompris_member(ref)[1], members[path], ref)
                    else:
                        self.assertTrue(os.path.isfile(path), ref)

    @unittest.skipUnless(os.path.isdir(sources.STAMPS) and os.path.isdir(sources.GCOMPRIS),
                         "needs tuxpaint-stamps-default and gcompris-qt-data")
    def test_photographs_large_enough_for_the_card_come_first(self):
        # The card takes the first two that fit; an animal with fewer gets illustrations, and
        # one whose `card` list names the cut-out has one to show.
        import pictures
        for e in load():
            s = sources.ANIMALS[e["image1"]]
            fits = [manifest.photo_fits(pictures.photo_size(r)) for r in s["photos"]]
            with self.subTest(e["image1"]):
                self.assertEqual(fits, sorted(fits, reverse=True), "the photographs that fit the card first")
                kinds = s.get("card", ["fluent", "twemoji"])
                self.assertEqual(len(set(kinds)), len(kinds))
                self.assertGreaterEqual(sum(fits) + len(kinds), 2, "two card pictures")
                if "twemoji" in kinds:
                    self.assertIn(s["emoji"], sources.TWEMOJI)

    def test_no_recording_serves_two_animals(self):
        owner = {}
        for e in load():
            for ref in sources.ANIMALS[e["image1"]]["sounds"]:
                self.assertEqual(owner.setdefault(ref, e["image1"]), e["image1"], ref)


if __name__ == "__main__":
    unittest.main()
