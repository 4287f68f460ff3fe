"""Where each animal's pictures, sounds and description come from.

Keys are the catalogue's image1 names.  A source is either a Tux Paint stamp
file (a path under STAMPS) or a file inside one of gcompris-qt-data's Qt
resource files, written "gc:ACTIVITY/PATH" for the member
gcompris/src/activities/ACTIVITY/resource/PATH of GCOMPRIS/ACTIVITY.rcc.
Fields:
  emoji   fluentui-emoji icon name; its "modern" style gives the catalogue
          button picture.
  tint    recolouring of the icon for an animal that has no emoji of its own
          (hue in degrees or hue shift, saturation factor, value gamma, and
          `dark` to darken saturated parts: see cook.tint).
  photos  photographs, best first: the first gives picture variant 1, the
          second variant 2; with one photograph variant 2 is its mirror image.
  sounds  recordings: the first gives clip 1, the second (if any) clip 2,
          otherwise clip 2 is a treated copy of the first.
  desc    Tux Paint description file (default: the .txt of the first Tux
          Paint photograph or recording that has one).
  about   descriptions written for this game, per game language, when no
          package describes the animal.
"""

STAMPS = "/usr/share/tuxpaint/stamps/animals/"
GCOMPRIS = "/usr/share/gcompris-qt/rcc/"

FARM = "gc:explore_farm_animals/animals/"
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
    "pig": dict(emoji="pig", photos=[FARM + "pig.webp", "mammals/pig.png"], sounds=["mammals/pig.ogg", FARM + "pig.ogg"]),
    "sheep": dict(emoji="ewe", photos=[FARM + "sheep.webp", "mammals/bovines/sheep.png"],
                  sounds=["mammals/bovines/sheep.ogg", FARM + "sheep.ogg"]),
    "goat": dict(emoji="goat", photos=[ERASE + "goat.webp", "mammals/bovines/goat.png"],
                 sounds=["mammals/bovines/goat.ogg"]),
    "hen": dict(emoji="chicken", photos=[FARM + "chicken.webp", "birds/hen.png"],
                sounds=["birds/hen.ogg", FARM + "chickens.ogg"]),
    "rooster": dict(emoji="rooster", photos=["birds/rooster.png"], sounds=["birds/rooster.ogg"]),
    "duck": dict(emoji="duck", photos=[FARM + "duck.webp", "birds/duck.png"], sounds=["birds/duck.ogg", FARM + "duck.ogg"]),
    "goose": dict(emoji="goose", photos=[ERASE + "gosling.webp", "birds/gander.png"], sounds=["birds/gander.ogg"]),
    "donkey": dict(emoji="donkey", desc="mammals/equines/donkey.txt", photos=["mammals/equines/donkey_eating.png", "mammals/equines/donkey.png"],
                   sounds=["mammals/equines/donkey.ogg"]),
    "cuckoo": dict(emoji="bird", tint=dict(hue=215, sat=0.25, gamma=1.3), photos=["birds/cuckoo.png"],
                   sounds=["birds/cuckoo.ogg"]),
    "turkey": dict(emoji="turkey", photos=["birds/turkey.png"], sounds=["birds/turkey.ogg"]),
    "rabbit": dict(emoji="rabbit", desc="mammals/rodents/rabbit.txt", photos=["mammals/rodents/rabbit-2.png", "mammals/rodents/rabbit.png"],
                   sounds=["mammals/rodents/rabbit.ogg"]),
    "mouse": dict(emoji="mouse", photos=["mammals/rodents/mouse.png"], sounds=["mammals/rodents/mouse.ogg"]),
    "grasshopper": dict(emoji="cricket", photos=["insects/grasshopper.png"], sounds=["insects/grasshopper.ogg"]),
    "seagull": dict(emoji="bird", tint=dict(hue=210, sat=0.1, gamma=1.8),
                    photos=["birds/seagull.png", "birds/silver-gull.png"], sounds=["birds/seagull.ogg"]),
    "bull": dict(emoji="ox", photos=["mammals/bovines/bull.png"], sounds=["mammals/bovines/bull.ogg"]),
    "frog": dict(emoji="frog", photos=["amphibians/frog-1.png", "amphibians/frog.png"], sounds=["amphibians/frog.ogg"]),
    "bee": dict(emoji="honeybee", photos=[ERASE + "bee.webp", "insects/bee.png"], sounds=["insects/bee.ogg"]),
    "owl": dict(emoji="owl", photos=[FARM + "owl.webp", "birds/owl.png"], sounds=["birds/owl.ogg", FARM + "owl.ogg"]),
    "crow": dict(emoji="blackbird", photos=["birds/crow.png"], sounds=["birds/crow.ogg"]),
    "lark": dict(emoji="bird", tint=dict(hue=28, sat=0.6, gamma=1.7), photos=["birds/lark.png"],
                 sounds=["birds/lark.ogg"]),
    "squirrel": dict(emoji="chipmunk", photos=[ERASE + "squirrel.webp", "mammals/rodents/squirrel.png"],
                     sounds=["mammals/rodents/squirrel.ogg"]),
    "fox": dict(emoji="fox", photos=["mammals/dogs/fox.png"], sounds=["mammals/dogs/fox.ogg"]),
    "heron": dict(emoji="flamingo", tint=dict(hue=210, sat=0.3, gamma=1.1),
                  photos=[ERASE + "heron.webp", "birds/heron_greatblue.png"],
                  sounds=["birds/heron_greatblue_flying.ogg"]),
    "bear": dict(emoji="bear", photos=["mammals/bears/european-bear.png", "mammals/bears/bear.png"],
                 sounds=["mammals/bears/bear.ogg"], desc="mammals/bears/bear.txt"),
    "lion": dict(emoji="lion", photos=["mammals/cats/lion-2.png", "mammals/cats/lion.png"], sounds=["mammals/cats/lion.ogg"]),
    "tiger": dict(emoji="tiger", photos=["mammals/cats/tiger_sumatran.png", "mammals/cats/tiger.png"],
                  sounds=["mammals/cats/tiger.ogg"], desc="mammals/cats/tiger.txt"),
    "elephant": dict(emoji="elephant", photos=["mammals/elephant.png"], sounds=["mammals/elephant.ogg"]),
    "vulture": dict(emoji="eagle", tint=dict(sat=0.35, gamma=1.8), photos=["birds/vulture.png"],
                    sounds=["birds/vulture.ogg"]),
    "zebra": dict(emoji="zebra", photos=["mammals/equines/zebra.png"], sounds=["mammals/equines/zebra.ogg"]),
    "monkey": dict(emoji="monkey", photos=[ERASE + "macaque.webp", "mammals/apes/chimp.png"],
                   sounds=["mammals/apes/chimp.ogg"]),
    "gorilla": dict(emoji="gorilla", photos=[ERASE + "gorilla.webp", "mammals/apes/gorilla.png"],
                    sounds=["mammals/apes/gorilla.ogg"]),
    "deer": dict(emoji="deer", desc="mammals/deer/deer.txt", photos=["mammals/deer/doe.png", "mammals/deer/deer.png"],
                 sounds=["mammals/deer/deer.ogg", "mammals/deer/doe.ogg"]),
    "camel": dict(emoji="two-hump-camel", photos=[ERASE + "camels.webp", "mammals/camel/camel.png"],
                  sounds=["mammals/camel/camel.ogg"]),
    "dromedary": dict(emoji="camel", photos=["mammals/camel/dromedary.png"], sounds=["mammals/camel/dromedary.ogg"]),
    "hippo": dict(emoji="hippopotamus", photos=["mammals/hippopotamus.png"], sounds=["mammals/hippopotamus.ogg"]),
    "koala": dict(emoji="koala", photos=[WORLD + "koala.webp", "marsupials/koala.png"], sounds=["marsupials/koala.ogg"]),
    "penguin": dict(emoji="penguin", photos=[ERASE + "penguin.webp", "birds/penguin.png"], sounds=["birds/penguin.ogg"]),
    "dolphin": dict(emoji="dolphin", photos=[ERASE + "dolphin.webp", "mammals/aquatic/dolphin.png"],
                    sounds=["mammals/aquatic/dolphin.ogg"]),
    "whale": dict(emoji="whale", photos=["mammals/aquatic/whale.png"], sounds=["mammals/aquatic/whale.ogg"]),
    "seal": dict(emoji="seal", photos=["mammals/aquatic/sea_lion.png"], sounds=["mammals/aquatic/sea_lion.ogg"]),
    "orca": dict(emoji="dolphin", tint=dict(sat=0.0, dark=0.85), photos=["mammals/aquatic/orca.png"],
                 sounds=["mammals/aquatic/orca.ogg"]),
    "beaver": dict(emoji="beaver", photos=["mammals/rodents/beaver.png"], sounds=["mammals/rodents/beaver.ogg"]),
    "bison": dict(emoji="bison", photos=[WORLD + "bison.webp", "mammals/bovines/bison.png"],
                  sounds=["mammals/bovines/bison.ogg"]),
    "hornet": dict(emoji="honeybee", tint=dict(shift=-12, sat=1.1), photos=["insects/hornet.png"],
                   sounds=["insects/hornet.ogg"]),
}


def is_gcompris(ref):
    return ref.startswith("gc:")


def gcompris_member(ref):
    """(resource file path, member path) of a "gc:ACTIVITY/PATH" source."""
    activity, _, rest = ref[3:].partition("/")
    return GCOMPRIS + activity + ".rcc", "gcompris/src/activities/%s/resource/%s" % (activity, rest)


def input_file(ref):
    """The installed file that holds the source (a stamp file or a resource file)."""
    return gcompris_member(ref)[0] if is_gcompris(ref) else STAMPS + ref
