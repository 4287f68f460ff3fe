"""Where each animal's pictures, sounds and description come from.

Keys are the catalogue's image1 names.  A source is either a Tux Paint stamp
file (a path under STAMPS) or a file inside one of gcompris-qt-data's Qt
resource files, written "gc:ACTIVITY/PATH" for the member
gcompris/src/activities/ACTIVITY/resource/PATH of GCOMPRIS/ACTIVITY.rcc.
Fields:
  emoji   fluentui-emoji icon name; its "modern" style gives the catalogue
          button picture.
  tint    recolouring of the icon for an animal that has no emoji of its own,
          or whose emoji looks like another animal's (hue in degrees or hue
          shift, saturation factor, value gamma, and `dark` to darken
          saturated parts: see cook.tint).
  mirror  the button faces the other way: with `tint`, it tells an animal
          from another whose icon is the same or alike.
  photos  photographs and cut-outs, best first.  A card picture is a photograph
          large enough for the card (manifest.photo_fits); where fewer than
          two are, illustrations follow (see `card`).
  card    what the two card pictures are where the photographs are too few:
          "fluent" (the emoji's own drawing, as on the button), "twemoji"
          (the same animal as Twemoji draws it) and "cutout" (the first
          photograph too small for the card, a cut-out, at most 1.5 times its
          size on the backdrop: the real animal where the drawings are of a
          recoloured kin); default ["fluent", "twemoji"].
  backdrop  the game's own drawing an illustration stands on: "meadow"
          (default) or "sea".
  sounds  recordings: the first gives clip 1, the second (if any) clip 2,
          otherwise clip 2 is a later stretch of the first (cook.second_take).
  until   seconds of the recording that are the animal's own (the rest is
          another animal's recording too).
  desc    Tux Paint description file (default: the .txt of the first Tux
          Paint photograph or recording that has one).
  about   descriptions written for this game, per game language, when no
          package describes the animal.

Name voices are people's recordings where a package has one: a Tux Paint
stamp's spoken description (NAME_desc_LOCALE.ogg, NAME_desc.ogg in English)
whose words are the animal's name in the catalogue, with or without its
article (name_voice_source); NEAR_NAME_VOICES adds chosen descriptions that
say a little more than the name.
"""

import glob
import os

STAMPS = "/usr/share/tuxpaint/stamps/animals/"
GCOMPRIS = "/usr/share/gcompris-qt/rcc/"

FARM = "gc:explore_farm_animals/animals/"
FROGS = "gc:memory-sound/LRFrogsInPondDuringStormLACut.ogg"
WORLD = "gc:explore_world_animals/animals/"
ERASE = "gc:erase/"

ANIMALS = {
    "cat": dict(emoji="cat", photos=[FARM + "cat.webp", ERASE + "kitten.webp"], sounds=[FARM + "cat.ogg"],
                about={"en": "A cat. It purrs and says meow.",
                       "ru": "Кошка. Она мурлычет и говорит «мяу».",
                       "es": "Un gato. Ronronea y dice miau.",
                       "fr": "Un chat. Il ronronne et fait miaou.",
                       "de": "Eine Katze. Sie schnurrt und macht miau.",
                       "hi": "एक बिल्ली। वह घुरघुराती है और म्याऊँ बोलती है।",
                       "fi": "Isang pusa. Umuungol ito at nagsasabing miyaw.",
                       "in": "Seekor kucing. Ia mendengkur dan mengeong."}),
    "dog": dict(emoji="dog", photos=[FARM + "dog.webp", "mammals/dogs/dog.png"],
                sounds=["mammals/dogs/dog.ogg", FARM + "dog.ogg"]),
    "cow": dict(emoji="cow", photos=[FARM + "cow.webp", ERASE + "calf.webp"],
                sounds=["mammals/bovines/cow.ogg", "mammals/bovines/cow_white.ogg"], desc="mammals/bovines/cow.txt"),
    "horse": dict(emoji="horse", photos=[FARM + "horse.webp", ERASE + "horse.webp"],
                  sounds=["mammals/equines/horse.ogg", FARM + "horse.ogg"]),
    "pig": dict(emoji="pig", photos=[FARM + "pig.webp", "mammals/pig.png"], sounds=["mammals/pig.ogg", "mammals/pig_golden.ogg"]),
    "sheep": dict(emoji="ewe", photos=[FARM + "sheep.webp", "mammals/bovines/sheep.png"],
                  sounds=["mammals/bovines/sheep.ogg", FARM + "sheep.ogg"]),
    "goat": dict(emoji="goat", photos=[ERASE + "goat.webp", "mammals/bovines/goat.png"],
                 sounds=["mammals/bovines/goat.ogg"]),
    "hen": dict(emoji="chicken", photos=[FARM + "chicken.webp", "birds/hen.png"],
                sounds=["birds/hen.ogg", FARM + "chickens.ogg"]),
    "rooster": dict(emoji="rooster", photos=["birds/rooster.png"], sounds=["birds/rooster.ogg"]),
    "duck": dict(emoji="duck", photos=[FARM + "duck.webp", "birds/duck.png"], sounds=["birds/duck.ogg", FARM + "duck.ogg"]),
    "goose": dict(emoji="goose", photos=["birds/gander.png"], sounds=["birds/gander.ogg"]),
    "donkey": dict(emoji="donkey", desc="mammals/equines/donkey.txt", photos=["mammals/equines/donkey_eating.png", "mammals/equines/donkey.png"],
                   sounds=["mammals/equines/donkey.ogg"]),
    "cuckoo": dict(card=["fluent", "cutout"], emoji="bird", tint=dict(hue=215, sat=0.25, gamma=1.3), photos=["birds/cuckoo.png"],
                   sounds=["birds/cuckoo.ogg"]),
    "turkey": dict(emoji="turkey", photos=["birds/turkey.png"], sounds=["birds/turkey.ogg"]),
    "rabbit": dict(emoji="rabbit", desc="mammals/rodents/rabbit.txt", photos=["mammals/rodents/rabbit-2.png", "mammals/rodents/rabbit.png"],
                   sounds=["mammals/rodents/rabbit.ogg"]),
    "mouse": dict(emoji="mouse", photos=["mammals/rodents/mouse.png"], sounds=["mammals/rodents/mouse.ogg"]),
    "grasshopper": dict(emoji="cricket", photos=["insects/grasshopper.png"], sounds=["insects/grasshopper.ogg"]),
    "seagull": dict(card=["fluent", "cutout"], emoji="bird", tint=dict(hue=210, sat=0.05, gamma=2.4), mirror=True,
                    photos=["birds/seagull.png", "birds/silver-gull.png"], sounds=["birds/seagull.ogg"]),
    "bull": dict(emoji="ox", photos=["mammals/bovines/bull.png"], sounds=["mammals/bovines/bull.ogg"]),
    "frog": dict(emoji="frog", photos=["amphibians/frog-1.png", "amphibians/frog.png"], sounds=["amphibians/frog.ogg", FROGS]),
    "bee": dict(emoji="honeybee", photos=[ERASE + "bee.webp", "insects/bee.png"], sounds=["insects/bee.ogg"]),
    "owl": dict(emoji="owl", photos=[FARM + "owl.webp", "birds/owl.png"], sounds=["birds/owl.ogg", FARM + "owl.ogg"]),
    "crow": dict(emoji="blackbird", photos=["birds/crow.png"], sounds=["birds/crow.ogg"]),
    "lark": dict(card=["fluent", "cutout"], emoji="bird", tint=dict(hue=28, sat=0.6, gamma=1.7), photos=["birds/lark.png"],
                 sounds=["birds/lark.ogg"]),
    "squirrel": dict(emoji="chipmunk", photos=[ERASE + "squirrel.webp", "mammals/rodents/squirrel.png"],
                     sounds=["mammals/rodents/squirrel.ogg"]),
    "fox": dict(emoji="fox", photos=["mammals/dogs/fox.png"], sounds=["mammals/dogs/fox.ogg"]),
    "heron": dict(card=["cutout", "fluent"], emoji="flamingo", tint=dict(hue=210, sat=0.3, gamma=1.1),
                  photos=[ERASE + "heron.webp", "birds/heron_greatblue.png"],
                  sounds=["birds/heron_greatblue_flying.ogg"]),
    "bear": dict(emoji="bear", photos=["mammals/bears/european-bear.png", "mammals/bears/bear.png"],
                 sounds=["mammals/bears/bear.ogg"], desc="mammals/bears/bear.txt"),
    "lion": dict(emoji="lion", photos=["mammals/cats/lion-2.png", "mammals/cats/lion.png"], sounds=["mammals/cats/lion.ogg"]),
    "tiger": dict(emoji="tiger", photos=["mammals/cats/tiger_sumatran.png", "mammals/cats/tiger.png"],
                  sounds=["mammals/cats/tiger.ogg"], desc="mammals/cats/tiger.txt"),
    "elephant": dict(emoji="elephant", photos=["mammals/elephant.png"], sounds=["mammals/elephant.ogg"]),
    "vulture": dict(card=["fluent", "cutout"], emoji="eagle", tint=dict(sat=0.35, gamma=1.8), photos=["birds/vulture.png"],
                    sounds=["birds/vulture.ogg"]),
    "zebra": dict(emoji="zebra", photos=["mammals/equines/zebra.png"], sounds=["mammals/equines/zebra.ogg"]),
    "monkey": dict(emoji="monkey", photos=[ERASE + "macaque.webp", ERASE + "long_nosed_monkey.webp"],
                   sounds=["mammals/apes/chimp.ogg"]),
    "gorilla": dict(emoji="gorilla", photos=[ERASE + "gorilla.webp", "mammals/apes/gorilla.png"],
                    sounds=["mammals/apes/gorilla.ogg"]),
    "deer": dict(emoji="deer", desc="mammals/deer/deer.txt", photos=["mammals/deer/doe.png", "mammals/deer/deer.png"],
                 sounds=["mammals/deer/deer.ogg", "mammals/deer/doe.ogg"]),
    # From 2.24 s on, camel.ogg is dromedary.ogg.
    "camel": dict(emoji="two-hump-camel", until=2.2, photos=[ERASE + "camels.webp", "mammals/camel/camel.png"],
                  sounds=["mammals/camel/camel.ogg"]),
    "dromedary": dict(emoji="camel", tint=dict(hue=38, sat=0.55, gamma=0.75), mirror=True, photos=["mammals/camel/dromedary.png"], sounds=["mammals/camel/dromedary.ogg"]),
    "hippo": dict(emoji="hippopotamus", photos=["mammals/hippopotamus.png"], sounds=["mammals/hippopotamus.ogg"]),
    "koala": dict(emoji="koala", photos=[WORLD + "koala.webp", "marsupials/koala.png"], sounds=["marsupials/koala.ogg"]),
    "penguin": dict(backdrop="sea", emoji="penguin", photos=[ERASE + "penguin.webp", "birds/penguin.png"], sounds=["birds/penguin.ogg"]),
    "dolphin": dict(backdrop="sea", emoji="dolphin", photos=[ERASE + "dolphin.webp", "mammals/aquatic/dolphin.png"],
                    sounds=["mammals/aquatic/dolphin.ogg"]),
    "whale": dict(backdrop="sea", emoji="whale", photos=["mammals/aquatic/whale.png"], sounds=["mammals/aquatic/whale.ogg"]),
    "seal": dict(emoji="seal", card=["twemoji", "cutout"], backdrop="sea", photos=["mammals/aquatic/sea_lion.png"], sounds=["mammals/aquatic/sea_lion.ogg"]),
    "orca": dict(card=["fluent", "cutout"], backdrop="sea", emoji="dolphin", tint=dict(sat=0.0, dark=0.85), photos=["mammals/aquatic/orca.png"],
                 sounds=["mammals/aquatic/orca.ogg"]),
    "beaver": dict(emoji="beaver", photos=["mammals/rodents/beaver.png"], sounds=["mammals/rodents/beaver.ogg"]),
    "bison": dict(emoji="bison", photos=[WORLD + "bison.webp", "mammals/bovines/bison.png"],
                  sounds=["mammals/bovines/bison.ogg"]),
    "hornet": dict(card=["fluent", "cutout"], emoji="honeybee", tint=dict(shift=-22, sat=1.2, dark=0.3), mirror=True,
                   photos=["insects/hornet.png"],
                   sounds=["insects/hornet.ogg"]),
}


# The Twemoji drawing (its file name) of each fluentui-emoji animal the catalogue uses: the
# second illustration of an animal without two large photographs.
TWEMOJI = {
    "cat": "1f408", "dog": "1f415", "cow": "1f404", "horse": "1f40e", "pig": "1f416", "ewe": "1f411",
    "goat": "1f410", "chicken": "1f414", "rooster": "1f413", "duck": "1f986", "goose": "1fabf",
    "donkey": "1facf", "bird": "1f426", "turkey": "1f983", "rabbit": "1f407", "mouse": "1f401",
    "cricket": "1f997", "ox": "1f402", "frog": "1f438", "honeybee": "1f41d", "owl": "1f989",
    "blackbird": "1f426-200d-2b1b", "chipmunk": "1f43f", "fox": "1f98a", "flamingo": "1f9a9",
    "bear": "1f43b", "lion": "1f981", "tiger": "1f405", "elephant": "1f418", "eagle": "1f985",
    "zebra": "1f993", "monkey": "1f412", "gorilla": "1f98d", "deer": "1f98c", "two-hump-camel": "1f42b",
    "camel": "1f42a", "hippopotamus": "1f99b", "koala": "1f428", "penguin": "1f427", "dolphin": "1f42c",
    "whale": "1f40b", "seal": "1f9ad", "beaver": "1f9ab", "bison": "1f9ac",
}

# Spoken descriptions accepted as a name voice although they spell the name
# another way: (animal, language) -> the stamp's description file.  A name
# voice says only the name (with its article): a description that says more
# serves the description only, and the name is cut from it (NAME_SPANS) or
# synthesised.
NEAR_NAME_VOICES = {
    ("bison", "es"): "mammals/bovines/bison.txt",           # "Un bisón.", the other spelling of bisonte
    ("beaver", "ru"): "mammals/rodents/beaver.txt",         # "Бобёр.", the other spelling of бобр
}

# Names cut from a spoken description that says more, where a pause sets the
# name apart: (animal, language) -> (description file, (from, to) seconds of
# its recording that say the name).
NAME_SPANS = {
    ("dromedary", "ru"): ("mammals/camel/dromedary.txt", (0.0, 0.80)),   # "Дромадер | (одногорбый верблюд)."
    ("hippo", "ru"): ("mammals/hippopotamus.txt", (0.0, 0.64)),          # "Бегемот | (гиппопотам)."
    ("heron", "es"): ("birds/heron_greatblue.txt", (0.0, 0.87)),         # "Una garza | ceniza."
    ("rooster", "fr"): ("birds/rooster.txt", (0.0, 0.56)),               # "Un coq | multicolore."
}

# Words of qabcs-data recorded by people (44.1 kHz, with the room's noise
# between the words; its 24 kHz German, Russian and French words have digital
# silence there and a vocoder's fixed spectral bands, so they are taken for
# synthesised and left out): (animal, language) -> file.
QABCS = "/usr/share/qabcs/abcs/"
QABCS_NAME_VOICES = {
    ("cat", "en"): QABCS + "en/sounds/words/cat.ogg",
    ("sheep", "en"): QABCS + "en/sounds/words/sheep.ogg",
    ("rooster", "en"): QABCS + "en/sounds/words/rooster.ogg",
}


def is_qabcs(ref):
    return ref.startswith(QABCS)


# Tux Paint locale -> game language, and the locale of each game language in
# the names of spoken descriptions ("" for English: NAME_desc.ogg).
STAMP_LANGS = {"ru": "ru", "es": "es", "fr": "fr", "de": "de", "hi": "hi", "tl": "fi", "fil": "fi", "id": "in"}
SPOKEN_LOCALE = {"en": "", "ru": "ru", "es": "es", "fr": "fr", "de": "de", "hi": "hi", "fi": "tl", "in": "id"}

# Words before a name that a description may begin with.
ARTICLES = {"en": ("a", "an", "the"), "es": ("un", "una", "el", "la"), "fr": ("un", "une", "le", "la"),
            "de": ("ein", "eine", "der", "die", "das"), "hi": ("एक",), "fi": ("isang", "ang"), "in": ("seekor",),
            "ru": ()}


def read_stamp_text(path):
    """Descriptions of a Tux Paint description file per game language:
    untagged lines are English, "LOCALE.utf8=..." lines are translations."""
    en, texts = [], {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            key, sep, val = line.partition("=")
            if sep and key.endswith(".utf8"):
                lang = STAMP_LANGS.get(key[:-5])
                if lang and val.strip():
                    # Some Hindi lines end with "|" for the danda.
                    texts[lang] = val.strip().replace("|", "।") if lang == "hi" else val.strip()
            elif line:
                en.append(line)
    texts["en"] = " ".join(en)
    return texts


_texts = {}


def stamp_texts(txt):
    """read_stamp_text of a stamp description file (a path under STAMPS), cached."""
    if txt not in _texts:
        _texts[txt] = read_stamp_text(STAMPS + txt)
    return _texts[txt]


def spoken_description(txt, lang):
    """The recording of a stamp's description in `lang` (a path under
    STAMPS), or None."""
    loc = SPOKEN_LOCALE[lang]
    ref = txt[:-4] + ("_desc_" + loc if loc else "_desc") + ".ogg"
    return ref if os.path.isfile(STAMPS + ref) else None


def bare_name(text, lang):
    """A description or name without its article, final stop and case."""
    t = text.strip().rstrip(".!।").strip().lower().replace("ё", "е")
    for a in ARTICLES[lang]:
        if t.startswith(a + " "):
            return t[len(a) + 1:].strip()
    return t


def description_file(key):
    """The stamp description file that describes animal `key`, or None."""
    s = ANIMALS[key]
    if s.get("desc"):
        return s["desc"]
    for r in s["photos"] + s["sounds"]:
        if not is_gcompris(r) and os.path.exists(STAMPS + r.rsplit(".", 1)[0] + ".txt"):
            return r.rsplit(".", 1)[0] + ".txt"
    return None


def _own_stamps(key):
    s = ANIMALS[key]
    refs = [s["desc"]] if s.get("desc") else []
    refs += [r.rsplit(".", 1)[0] + ".txt" for r in s["photos"] + s["sounds"] if not is_gcompris(r)]
    return [r for r in dict.fromkeys(refs) if os.path.isfile(STAMPS + r)]


_all_stamps = []


def name_voice_source(key, name, lang):
    """The recording of a person saying `name`, animal `key`'s name in
    `lang`: a spoken stamp description whose words are the name (the
    animal's own stamps first), or the chosen near one; None if no package
    has one."""
    if (key, lang) in QABCS_NAME_VOICES:
        return QABCS_NAME_VOICES[(key, lang)]
    near = NEAR_NAME_VOICES.get((key, lang))
    if near:
        ref = spoken_description(near, lang)
        if not ref:
            raise SystemExit("sources: %s has no spoken description in %s" % (near, lang))
        return ref
    if not _all_stamps:
        _all_stamps.extend(sorted(os.path.relpath(p, STAMPS) for p in glob.glob(STAMPS + "**/*.txt", recursive=True)))
    want = bare_name(name, lang)
    for txt in _own_stamps(key) + _all_stamps:
        ref = spoken_description(txt, lang)
        if ref and lang in stamp_texts(txt) and bare_name(stamp_texts(txt)[lang], lang) == want:
            return ref
    return None


def is_gcompris(ref):
    return ref.startswith("gc:")


def gcompris_member(ref):
    """(resource file path, member path) of a "gc:ACTIVITY/PATH" source."""
    activity, _, rest = ref[3:].partition("/")
    return GCOMPRIS + activity + ".rcc", "gcompris/src/activities/%s/resource/%s" % (activity, rest)


def input_file(ref):
    """The installed file that holds the source (a stamp file, a resource file, a qabcs-data file)."""
    if is_qabcs(ref):
        return ref
    return gcompris_member(ref)[0] if is_gcompris(ref) else STAMPS + ref


def name_span(key, lang):
    """(recording, (from, to)) of the name cut from a longer spoken description, or None."""
    if (key, lang) not in NAME_SPANS:
        return None
    txt, span = NAME_SPANS[(key, lang)]
    ref = spoken_description(txt, lang)
    if not ref:
        raise SystemExit("sources: %s has no spoken description in %s" % (txt, lang))
    return ref, span
