"""Every resource name the game can ask the pack for.

The cook builds exactly these names and check_pack.py verifies them, so this
file is the one place where the list lives.  Names follow the engine's rules:
a picture NAME is the file NAME.png, a clip NAME is NAME.ogg (or NAME.wav),
a text NAME is the file NAME (or NAME.txt); all relative to the pack root.
"""

# Name voice suffixes: (file suffix after "_golos", catalogue member, language
# label used for the espeak-ng voice table below).
NAME_VOICES = [
    ("", "string1", "ru"),
    ("_en", "string1_EN", "en"),
    ("_es", "string1_ES", "es"),
    ("_fr", "string1_FR", "fr"),
    ("_de", "string1_DE", "de"),
    ("_hi", "string1_HI", "hi"),
    ("_fi", "string1_FI", "fi"),
    ("_in", "string1_IN", "in"),
]

# The game languages, in the order of NAME_VOICES.
LANGS = [lang for _, _, lang in NAME_VOICES]

# espeak-ng voice per game language.  espeak-ng has no Tagalog voice; of the
# voices it has, the Indonesian one reads Filipino spelling closest (open
# vowels, "ng" as one sound; the Malay voice turns a final "a" into a schwa).
# Filipino text is respelled for it first (FILIPINO_RESPELLING).
ESPEAK_VOICE = {
    "ru": "ru",
    "en": "en-gb",
    "es": "es",
    "fr": "fr-fr",
    "de": "de",
    "hi": "hi",
    "fi": "id",
    "in": "id",
}

# Filipino words the Indonesian voice would misread, as it should say them:
# the particle "ng" is "nang" (it spells the letters out otherwise), "mga"
# is "manga".
FILIPINO_RESPELLING = {"ng": "nang", "mga": "manga"}

# Spoken prompts and praise in every game language: kind -> language -> words.
# "where" comes before the animal's name, "who_says" before its sound,
# "who_pictured" with a picture; "praise" follows a right answer, "retry" a
# wrong one.  The clip of each is prompt_clip(kind, language).
PROMPT_WORDS = {
    "where": {"ru": "Где?", "en": "Where is", "es": "¿Dónde está", "fr": "Où est", "de": "Wo ist",
              "hi": "कहाँ है", "fi": "Nasaan ang", "in": "Di mana"},
    "who_says": {"ru": "Кто так говорит?", "en": "Who says this?", "es": "¿Quién dice esto?",
                 "fr": "Qui fait ce bruit ?", "de": "Wer sagt das?", "hi": "यह कौन बोलता है?",
                 "fi": "Kanino ang tunog na ito?", "in": "Suara siapa ini?"},
    "who_pictured": {"ru": "Кто на картинке?", "en": "Who is in the picture?",
                     "es": "¿Quién está en la imagen?", "fr": "Qui est sur l'image ?",
                     "de": "Wer ist auf dem Bild?", "hi": "तस्वीर में कौन है?",
                     "fi": "Sino ang nasa larawan?", "in": "Siapa yang ada di gambar?"},
    "praise": {"ru": "Умничка!", "en": "Well done!", "es": "¡Muy bien!", "fr": "Bravo !",
               "de": "Gut gemacht!", "hi": "शाबाश!", "fi": "Magaling!", "in": "Hebat!"},
    "retry": {"ru": "Нет, попробуй ещё.", "en": "No, try again.", "es": "No, inténtalo otra vez.",
              "fr": "Non, essaie encore.", "de": "Nein, versuch es noch einmal.",
              "hi": "नहीं, फिर से कोशिश करो।", "fi": "Hindi, subukan ulit.", "in": "Bukan, coba lagi."},
}

# Clip names of the prompts: the Russian and English clips keep their old
# names, every other one is BASE_LANG (the game builds the same names).
PROMPT_BASE = {"where": "gde", "who_says": "why_sound", "who_pictured": "why_photo",
               "praise": "good2", "retry": "retry"}
PROMPT_NAMED = {
    ("where", "ru"): "gde", ("who_says", "ru"): "why_sound_ru", ("who_pictured", "ru"): "why_photo_ru",
    ("praise", "ru"): "умничка", ("retry", "ru"): "плохо1", ("praise", "en"): "good2",
}


def prompt_clip(kind, lang):
    return "Music/" + PROMPT_NAMED.get((kind, lang), PROMPT_BASE[kind] + "_" + lang)


# Spoken prompts: clip name -> (language, words); the language names are
# each said in its own language when it is chosen.
PROMPTS = {prompt_clip(kind, lang): (lang, words)
           for kind, by_lang in PROMPT_WORDS.items() for lang, words in by_lang.items()}
PROMPTS.update({
    "Music/en": ("en", "English"),
    "Music/es": ("es", "Español"),
    "Music/fr": ("fr", "Français"),
    "Music/de": ("de", "Deutsch"),
    "Music/hi": ("hi", "हिन्दी"),
    "Music/in": ("in", "Bahasa Indonesia"),
    "Music/fi": ("fi", "Filipino"),
})

# Languages whose name voices have people's recordings in the packages, and
# the share of the catalogue's animals at least that must have one (40 of
# the 48; CREDITS shows which do).
RECORDED_NAME_SHARE = {"ru": 40 / 48, "en": 40 / 48, "es": 40 / 48, "fr": 40 / 48}

# Synthesised effects and jingles (recipes live in cook.py).
EFFECTS = [
    "Music/PLAY",
    "Music/Victory",
    "Music/victory",
    "Music/pobeda",
    "Music/aplodis",
    "Music/close",
    "Music/line_open (1)",
    "Music/button2",
    "Music/DM-CGS-01",
    "Music/DM-CGS-02",
    "Music/DM-CGS-21",
]

# Interface pictures under Sprites/ui/.
UI_PICTURES = [
    "bg1", "bg2", "bg3", "bg4",
    "sound_one", "sound_random",
    "flag_ru", "flag_en", "flag_es", "flag_fr", "flag_de", "flag_hi", "flag_in", "flag_fi",
    "speed_normal", "speed_fast", "speed_slow",
    "arrow_left", "arrow_right", "shuffle", "random", "play_stop", "slower", "faster",
    "loop", "click", "language", "info", "stop",
    "quiz_where", "quiz_sound", "quiz_name", "quiz_picture",
    "no_card", "close", "timer", "timer_off", "lock", "rate", "exit", "repeat", "ok",
    "mail", "mode_sound", "mode_name",
    "key", "button", "panel", "frame", "bubble",
    "ad_banner", "ad_full", "ad_full_bg", "icon",
    "voice",
]

OTHER_PICTURES = ["Sprites/pobedaa"]

# Picture sizes in pixels.  Catalogue button pictures and interface icons
# are cooked at the size the scene draws them at (drawn.py); a picture whose
# size the scene does not fix (stretched plates, full-screen pictures,
# pictures shown only from code) is at most MAX_PICTURE_SIDE.
MAX_PICTURE_SIDE = 512
MAX_UPSCALE = 1.5           # no picture is drawn larger than this times its source's pixels

# Card, information panel and quiz pictures (the two variants).  The card
# draws them fitted in a box of CARD_BOX (w, h) px on a 1920x1080 screen.  A
# photograph is cooked to CARD_SIDE on its longer side, or larger where its
# proportions need it to stay within CARD_PHOTO_UPSCALE of the box (never
# enlarged past its source), and used only where it is large enough for
# that box (photo_fits); otherwise an illustration, rendered from SVG at
# ILLUSTRATION_SIZE, or a small cut-out at most MAX_UPSCALE times its size
# on the same backdrop.
CARD_BOX = (1250, 710)
CARD_SIDE = 760
MIN_CARD_PHOTO_SIDE = 720   # a smaller photograph (or line drawing) is too small for the card
CARD_PHOTO_UPSCALE = 1.4    # the most a cooked photograph is drawn enlarged, where its source allows
ILLUSTRATION_SIZE = (1080, 810)
# The card pictures' largest side in the pack.
CARD_PICTURE_SIDE = max(CARD_SIDE, max(ILLUSTRATION_SIZE))


def card_photo_scale(size, box=CARD_BOX):
    """Scale from a photograph of `size` (w, h) to its cooked card picture:
    CARD_SIDE on its longer side, or as much larger as keeps it within
    CARD_PHOTO_UPSCALE fitted in `box` (a wide photograph in a wide box),
    never enlarged."""
    fitted = min(box[0] / size[0], box[1] / size[1])
    return min(max(CARD_SIDE / max(size), fitted / CARD_PHOTO_UPSCALE), 1.0)


def photo_fits(size, box=CARD_BOX):
    """Whether a photograph of `size` (w, h) is large enough for the card: at
    least MIN_CARD_PHOTO_SIDE on its longer side, and, cooked by
    card_photo_scale, drawn at most MAX_UPSCALE times its pixels in a `box`
    (w, h) px box."""
    if max(size) < MIN_CARD_PHOTO_SIDE:
        return False
    s = card_photo_scale(size, box)
    w, h = max(1, round(size[0] * s)), max(1, round(size[1] * s))
    return min(box[0] / w, box[1] / h) <= MAX_UPSCALE + 0.005


# Background pictures of the catalogue pages: cooked at this size for the
# desktop (a 1920x1080 screen draws them unscaled); the web site's pack
# makes its own smaller copies (src/web/webpack.py).
BACKGROUNDS = ["bg1", "bg2", "bg3", "bg4"]
BACKGROUND_SIZE = (1920, 1080)

# Every clip: no run of more than MAX_FLAT_RUN samples at the clip's peak
# and a flat factor (sox's) of at most MAX_FLAT_FACTOR (no clipping); the
# loudest 100 ms at most MAX_BURST_LU above the clip's integrated loudness;
# at least MIN_ONSET_MS from its start to its full level.
MAX_FLAT_RUN = 4
MAX_FLAT_FACTOR = 2.0
MAX_BURST_LU = 7.0
MIN_ONSET_MS = 20

CLIP_MIN_S = 0.2
CLIP_MAX_S = 6.0

# Every clip is normalised to this integrated loudness (ITU-R BS.1770, LUFS)
# and must measure within the tolerance of it; no decoded sample may pass
# PEAK_MAX_DB (dBFS).
TARGET_LUFS = -18.0
LOUDNESS_TOLERANCE = 1.0
PEAK_MAX_DB = -0.1

# Game languages that a description has a variant in (file TEXT.LANG.txt
# beside TEXT.txt, which is English).
TEXT_LANGS = ["ru", "es", "fr", "de", "hi", "fi", "in"]

# A description for a language whose package has none: the name with the
# language's article.
DESCRIPTION_PATTERN = {"en": "A {}.", "ru": "{}.", "es": "{}.", "fr": "{}.", "de": "{}.",
                       "hi": "एक {}।", "fi": "Isang {}.", "in": "Seekor {}."}


def ui_pictures():
    return ["Sprites/ui/" + n for n in UI_PICTURES] + OTHER_PICTURES


def animal_pictures(entry):
    i = entry["image1"]
    return ["Sprites/" + i, "Sprites/" + i + "1", "Sprites/" + i + "2"]


def animal_sound_clips(entry):
    m = entry["music"]
    return ["Music/" + m + "1", "Music/" + m + "2"]


def animal_name_clips(entry):
    """(clip name, catalogue member, language) for each spoken name."""
    m = entry["music"]
    return [("Music/" + m + "_golos" + suffix, member, lang)
            for suffix, member, lang in NAME_VOICES]


def animal_description_clips(entry):
    """(clip name, language) of the animal's description, spoken."""
    return [("Music/" + entry["music"] + "_desc_" + lang, lang) for lang in LANGS]


def animal_clips(entry):
    return (animal_sound_clips(entry) + [c for c, _, _ in animal_name_clips(entry)]
            + [c for c, _ in animal_description_clips(entry)])


def clip_language(catalogue, name):
    """The language a clip speaks (None for sounds and effects)."""
    if name in PROMPTS:
        return PROMPTS[name][0]
    for e in catalogue:
        for clip, _, lang in animal_name_clips(e):
            if clip == name:
                return lang
        for clip, lang in animal_description_clips(e):
            if clip == name:
                return lang
    return None


def animal_text(entry):
    return entry["text1"]


def text_variant(name, lang):
    return name + "." + lang


def all_clips(catalogue):
    names = []
    for e in catalogue:
        names += animal_clips(e)
    return names + list(PROMPTS) + list(EFFECTS)


def all_pictures(catalogue):
    names = []
    for e in catalogue:
        names += animal_pictures(e)
    return names + ui_pictures()


def all_texts(catalogue):
    return [animal_text(e) for e in catalogue]
