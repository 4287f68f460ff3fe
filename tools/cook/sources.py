"""Where each animal's pictures, sounds and description come from.

Keys are the catalogue's image1 names.  Fields:
  emoji   fluentui-emoji icon name; its "modern" style gives the catalogue
          button picture and variant 1.
  photo   Tux Paint stamp photograph (under STAMPS) for variant 2, or None.
  alt     variant 2 when there is no photograph: "style/icon" from
          fluentui-emoji (default: the flat style of `emoji`).
  sounds  Tux Paint recordings (under STAMPS); the first gives clip 1, the
          second (if any) clip 2, otherwise clip 2 is a treated copy of the first.
  say     onomatopoeia spoken by espeak-ng (Russian voice) when no recording
          exists; `shown` is how CREDITS writes it when `say` is phonemes.
  desc    Tux Paint description file (default: the photo's .txt).
  about   (English, Russian) description written for this game when Tux
          Paint has none.
"""

STAMPS = "/usr/share/tuxpaint/stamps/animals/"

ANIMALS = {
    "cat": dict(emoji="cat", alt="modern/black-cat", say="Мяу-мяу!",
                about=("A cat. It purrs and says meow.", "Кошка. Она мурлычет и говорит «мяу».")),
    "dog": dict(emoji="dog", photo="mammals/dogs/dog.png", sounds=["mammals/dogs/dog.ogg"]),
    "cow": dict(emoji="cow", photo="mammals/bovines/cow.png",
                sounds=["mammals/bovines/cow.ogg", "mammals/bovines/cow_white.ogg"]),
    "horse": dict(emoji="horse", photo="mammals/equines/horse.png", sounds=["mammals/equines/horse.ogg"]),
    "pig": dict(emoji="pig", photo="mammals/pig.png", sounds=["mammals/pig.ogg", "mammals/pig_golden.ogg"]),
    "sheep": dict(emoji="ewe", photo="mammals/bovines/sheep.png",
                  sounds=["mammals/bovines/sheep.ogg", "mammals/bovines/sheep_lamb.ogg"]),
    "goat": dict(emoji="goat", photo="mammals/bovines/goat.png", sounds=["mammals/bovines/goat.ogg"]),
    "hen": dict(emoji="chicken", photo="birds/hen.png", sounds=["birds/hen.ogg"]),
    "rooster": dict(emoji="rooster", photo="birds/rooster.png", sounds=["birds/rooster.ogg"]),
    "duck": dict(emoji="duck", photo="birds/duck.png", sounds=["birds/duck.ogg", "birds/drake.ogg"]),
    "goose": dict(emoji="goose", photo="birds/gander.png", sounds=["birds/gander.ogg"]),
    "donkey": dict(emoji="donkey", photo="mammals/equines/donkey.png", sounds=["mammals/equines/donkey.ogg"]),
    "chick": dict(emoji="baby-chick", alt="modern/hatching-chick", say="Пи-пи-пи!",
                  about=("A chick. It is a baby hen and says peep-peep.",
                         "Цыплёнок. Это детёныш курицы, он пищит «пи-пи-пи».")),
    "turkey": dict(emoji="turkey", photo="birds/turkey.png", sounds=["birds/turkey.ogg"]),
    "rabbit": dict(emoji="rabbit", photo="mammals/rodents/rabbit.png", sounds=["mammals/rodents/rabbit.ogg"]),
    "mouse": dict(emoji="mouse", photo="mammals/rodents/mouse.png", sounds=["mammals/rodents/mouse.ogg"]),
    "hamster": dict(emoji="hamster", say="Хрум-хрум!",
                    about=("A hamster. It keeps seeds in its cheeks.",
                           "Хомяк. Он прячет зёрнышки за щёчками.")),
    "parrot": dict(emoji="parrot", photo="birds/rainbow-lorikeet.png", say="Привет! Привет!"),
    "bull": dict(emoji="ox", photo="mammals/bovines/bull.png", sounds=["mammals/bovines/bull.ogg"]),
    "frog": dict(emoji="frog", photo="amphibians/frog.png", sounds=["amphibians/frog.ogg"]),
    "bee": dict(emoji="honeybee", photo="insects/bee.png", sounds=["insects/bee.ogg"]),
    "owl": dict(emoji="owl", photo="birds/owl.png", sounds=["birds/owl.ogg"]),
    "crow": dict(emoji="blackbird", photo="birds/crow.png", sounds=["birds/crow.ogg"]),
    "hedgehog": dict(emoji="hedgehog", photo="mammals/hedgehog.png", say="Фыр-фыр!"),
    "squirrel": dict(emoji="chipmunk", photo="mammals/rodents/squirrel.png",
                     sounds=["mammals/rodents/squirrel.ogg"]),
    "fox": dict(emoji="fox", photo="mammals/dogs/fox.png", sounds=["mammals/dogs/fox.ogg"]),
    "wolf": dict(emoji="wolf", say="Ау-у-у-у!",
                 about=("A wolf. It lives in the forest and howls at night.",
                        "Волк. Он живёт в лесу и воет ночью.")),
    "bear": dict(emoji="bear", photo="mammals/bears/bear.png", sounds=["mammals/bears/bear.ogg"]),
    "lion": dict(emoji="lion", photo="mammals/cats/lion.png", sounds=["mammals/cats/lion.ogg"]),
    "tiger": dict(emoji="tiger", photo="mammals/cats/tiger.png", sounds=["mammals/cats/tiger.ogg"]),
    "elephant": dict(emoji="elephant", photo="mammals/elephant.png", sounds=["mammals/elephant.ogg"]),
    # Tux Paint's giraffe.ogg is silent: giraffes hum softly, so the voice
    # hums, given as espeak-ng phonemes (letters "мм" would be spelled out).
    "giraffe": dict(emoji="giraffe", photo="mammals/giraffe.png", say="[[m'm:: m'm::]]", shown="Мм-мм (hum)"),
    "zebra": dict(emoji="zebra", photo="mammals/equines/zebra.png", sounds=["mammals/equines/zebra.ogg"]),
    "monkey": dict(emoji="monkey", photo="mammals/apes/chimp.png", sounds=["mammals/apes/chimp.ogg"]),
    "gorilla": dict(emoji="gorilla", photo="mammals/apes/gorilla.png", sounds=["mammals/apes/gorilla.ogg"]),
    "deer": dict(emoji="deer", photo="mammals/deer/deer.png",
                 sounds=["mammals/deer/deer.ogg", "mammals/deer/doe.ogg"]),
    "camel": dict(emoji="camel", photo="mammals/camel/dromedary.png",
                  sounds=["mammals/camel/dromedary.ogg", "mammals/camel/camel.ogg"]),
    "hippo": dict(emoji="hippopotamus", photo="mammals/hippopotamus.png", sounds=["mammals/hippopotamus.ogg"]),
    "kangaroo": dict(emoji="kangaroo", photo="marsupials/kangaroo.png", say="Прыг-скок!"),
    "koala": dict(emoji="koala", photo="marsupials/koala.png", sounds=["marsupials/koala.ogg"]),
    "penguin": dict(emoji="penguin", photo="birds/penguin.png", sounds=["birds/penguin.ogg"]),
    "dolphin": dict(emoji="dolphin", photo="mammals/aquatic/dolphin.png", sounds=["mammals/aquatic/dolphin.ogg"]),
    "whale": dict(emoji="whale", photo="mammals/aquatic/whale.png", sounds=["mammals/aquatic/whale.ogg"]),
    "seal": dict(emoji="seal", photo="mammals/aquatic/sea_lion.png", sounds=["mammals/aquatic/sea_lion.ogg"]),
    "beaver": dict(emoji="beaver", photo="mammals/rodents/beaver.png", sounds=["mammals/rodents/beaver.ogg"]),
    "badger": dict(emoji="badger", photo="mammals/badger.png", sounds=["mammals/badger.ogg"]),
    "bison": dict(emoji="bison", photo="mammals/bovines/bison.png", sounds=["mammals/bovines/bison.ogg"]),
    "mosquito": dict(emoji="mosquito", sounds=["insects/mosquito.ogg"],
                     about=("A mosquito. It buzzes: zzz!", "Комар. Он пищит: «з-з-з»!")),
}
