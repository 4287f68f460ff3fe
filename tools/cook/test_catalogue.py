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
import check_pack  # noqa: E402
import sources  # noqa: E402

CATALOGUE = os.path.join(HERE, "..", "..", "data", "music.json")
CLDR = "/usr/share/unicode/cldr/common/annotations/"
LANG = {"string1": "ru", "string1_EN": "en", "string1_ES": "es", "string1_FR": "fr",
        "string1_DE": "de", "string1_HI": "hi", "string1_FI": "fil", "string1_IN": "id"}

# The emoji that shows each animal, where Unicode has one that CLDR (41) names.
EMOJI = dict(cat="🐈", dog="🐕", cow="🐄", horse="🐎", pig="🐖", sheep="🐑", goat="🐐", hen="🐔",
             rooster="🐓", duck="🦆", chick="🐤", turkey="🦃", rabbit="🐇", mouse="🐁", hamster="🐹",
             parrot="🦜", bull="🐂", frog="🐸", bee="🐝", owl="🦉", hedgehog="🦔", squirrel="🐿",
             fox="🦊", wolf="🐺", bear="🐻", lion="🦁", tiger="🐅", elephant="🐘", giraffe="🦒",
             zebra="🦓", monkey="🐒", gorilla="🦍", deer="🦌", camel="🐪", hippo="🦛", kangaroo="🦘",
             koala="🐨", penguin="🐧", dolphin="🐬", whale="🐋", seal="🦭", beaver="🦫", badger="🦡",
             bison="🦬", mosquito="🦟")

# Names that differ from every CLDR name and keyword of the emoji, on purpose.
CLDR_DEVIATIONS = {
    ("hen", "en"): "the animal is the hen; CLDR names the emoji 'chicken'",
    ("chick", "ru"): "written with ё, as in children's books",
    ("hedgehog", "ru"): "written with ё, as in children's books",
    ("chick", "id"): "CLDR's 'itik bayi' is a duckling; a chick is 'anak ayam'",
    ("mouse", "hi"): "चूहा is the everyday word; CLDR has the literary मूषक",
    ("hamster", "hi"): "CLDR calls it a mouse; हैम्स्टर is the animal's own name",
    ("bull", "es"): "a bull, not the ox CLDR names",
    ("bull", "fr"): "a bull, not the ox CLDR names",
    ("bull", "hi"): "a bull, not the ox CLDR names",
    ("bull", "id"): "a bull, not the ox CLDR names",
    ("squirrel", "ru"): "the photo and recording are a squirrel; the emoji is a chipmunk",
    ("squirrel", "de"): "the photo and recording are a squirrel; the emoji is a chipmunk",
    ("squirrel", "fil"): "the photo and recording are a squirrel; the emoji is a chipmunk",
    ("fox", "fil"): "Tagalog soro instead of CLDR's English 'fox'",
    ("camel", "fr"): "camel in general; CLDR names the one-humped dromedary",
    ("camel", "fil"): "Tagalog kamelyo instead of CLDR's English 'camel'",
    ("wolf", "hi"): "CLDR's सियार is a jackal",
    ("tiger", "hi"): "CLDR's शेर means lion; a tiger is बाघ",
    ("beaver", "id"): "berang-berang is the word children know; CLDR has the rare biwara",
}


def load():
    with open(CATALOGUE, encoding="utf-8") as f:
        return json.load(f)


class CatalogueTest(unittest.TestCase):
    def test_shape(self):
        cat = load()
        self.assertEqual(len(cat), 48, "four pages of twelve")
        self.assertEqual(check_pack.check_catalogue(cat), [])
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
        for e in load():
            with self.subTest(e["image1"]):
                s = sources.ANIMALS[e["image1"]]
                self.assertTrue(s.get("sounds") or s.get("say"), "a recording or an onomatopoeia")
                if not os.path.isdir(sources.STAMPS):
                    continue
                for rel in ([s["photo"]] if s.get("photo") else []) + s.get("sounds", []):
                    self.assertTrue(os.path.isfile(sources.STAMPS + rel), rel)


if __name__ == "__main__":
    unittest.main()
