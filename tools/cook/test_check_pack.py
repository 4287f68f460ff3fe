"""Tests for check_pack.py on tiny generated packs.
Run from tools/cook:  python3 -m unittest test_check_pack
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_files  # noqa: E402
import check_pack  # noqa: E402
import check_pictures  # noqa: E402
import check_voices  # noqa: E402
import clips  # noqa: E402
import loudness  # noqa: E402
import manifest  # noqa: E402

ANIMAL = {"image1": "cat", "string1": "кошка", "string1_EN": "cat", "string1_ES": "gato",
          "string1_FR": "chat", "string1_DE": "Katze", "string1_HI": "बिल्ली",
          "string1_FI": "pusa", "string1_IN": "kucing", "music": "cat",
          "text1": "texts/cat", "skrit": False}
DOG = dict(ANIMAL, image1="dog", string1="собака", string1_EN="dog", music="dog", text1="texts/dog")
CATALOGUE = [ANIMAL, DOG]

CREDITS = """== tuxpaint-stamps-default 1 (Debian package)
Licence: GPL-2+
  a/cat.ogg -> Music/cat1.ogg, Music/cat2.ogg
  a/dog.ogg -> Music/dog1.ogg, Music/dog2.ogg
  a/cat.png (800x600) -> Sprites/cat1.png
  a/dog.png (1600x1200) -> Sprites/dog1.png
  a/dog2.png (80x60) -> Sprites/dog2.png (x1.50)
  a/cat_desc.ogg -> Music/cat_desc_en.ogg, Music/cat_golos_en.ogg
  a/cat_desc_ru.ogg -> Music/cat_golos.ogg
  a/cat_desc_es.ogg -> Music/cat_golos_es.ogg
  a/cat_desc_fr.ogg -> Music/cat_golos_fr.ogg
  a/dog_desc.ogg -> Music/dog_golos_en.ogg
  a/dog_desc_ru.ogg -> Music/dog_golos.ogg
  a/dog_desc_es.ogg -> Music/dog_golos_es.ogg
  a/dog_desc_fr.ogg -> Music/dog_golos_fr.ogg
  a/cat.txt -> texts/cat.txt, texts/cat.ru.txt

== fluentui-emoji 1 (npm)
  icons/cat.svg -> Sprites/cat2.png

== this game's own artwork
  art/backdrop.svg -> Sprites/cat2.png, Sprites/dog2.png

== espeak-ng 1 (Debian package)
  espeak-ng voice de -> Music/cat_golos_de.ogg, Music/dog_golos_de.ogg
  espeak-ng voice hi -> Music/cat_golos_hi.ogg, Music/dog_golos_hi.ogg
  espeak-ng voice id -> Music/cat_golos_fi.ogg, Music/dog_golos_fi.ogg, Music/cat_golos_in.ogg, Music/dog_golos_in.ogg
  espeak-ng voice xx -> %s
""" % ", ".join(c + ".ogg" for e in CATALOGUE for c, lang in manifest.animal_description_clips(e)
                if c != "Music/cat_desc_en")


# The pack's card pictures: photographs cooked to 760 px, illustrations of 1080x810, each its own.
CARD_PICTURES = {"Sprites/cat1": (760, 570, "left"), "Sprites/cat2": (1080, 810, "top"),
                 "Sprites/dog1": (760, 570, "top"), "Sprites/dog2": (1080, 810, "left")}


def png(w, h, profile=False, dark=None, colour=b"\x80\x40\x20\xff"):
    """A PNG of one colour, or with its `dark` half ("left", "right" or "top") darker."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    light, shade = colour, b"\x10\x08\x04\xff"

    def row(y):
        if dark == "top":
            return (shade if y < h // 2 else light) * w
        if dark in ("left", "right"):
            first, second = (shade, light) if dark == "left" else (light, shade)
            return first * (w // 2) + second * (w - w // 2)
        return light * w
    rows = b"".join(b"\0" + row(y) for y in range(h))
    icc = chunk(b"iCCP", b"camera\0\0" + zlib.compress(b"profile")) if profile else b""
    return (check_files.PNG_SIG + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + icc
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def tone(path, seconds, freq=1000, lufs=-18.0, fade=0.05, tremolo=None):
    """A sine tone measuring about `lufs`, faded in over `fade` seconds, its
    level going up and down `tremolo` times a second if given."""
    amp = 10 ** ((lufs + 3.01) / 20)
    subprocess.run(["sox", "-R", "-n", "-r", "44100", "-c", "1", path, "synth", str(seconds), "sine", str(freq),
                    "vol", "%.4f" % amp] + (["tremolo", str(tremolo), "30"] if tremolo else [])
                   + (["fade", "t", str(fade)] if fade else []), check=True)
    if tremolo:   # back to `lufs`
        raised = path + ".tmp" + os.path.splitext(path)[1]
        subprocess.run(["sox", path, raised, "gain", "%.2f" % (lufs - loudness.lufs(path))], check=True)
        os.replace(raised, path)


def sound(path, x):
    """Mono samples `x` (44.1 kHz) as a 16-bit WAV at the pack's loudness (not dithered, so that a
    run of equal samples stays one)."""
    def write(y, encoding):
        subprocess.run(["sox", "-D", "-t", "f32", "-r", "44100", "-c", "1", "-"] + encoding + [path],
                       input=y.astype("<f4").tobytes(), check=True)
    write(x, ["-e", "floating-point", "-b", "32"])
    write(x * 10 ** ((manifest.TARGET_LUFS - loudness.lufs(path)) / 20), ["-b", "16"])


def sounds(rel, make, seconds=0.8):
    """A damage that replaces clip `rel` by the WAV of samples make(numpy, time)."""
    def damage(p):
        import numpy as np
        os.remove(os.path.join(p, rel + ".ogg"))
        sound(os.path.join(p, rel + ".wav"), make(np, np.arange(int(seconds * 44100)) / 44100))
    return damage


def put(pack, rel, data):
    p = os.path.join(pack, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "wb") as f:
        f.write(data)


@unittest.skipUnless(shutil.which("sox"), "needs sox")
class CheckPackTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        cls.good = os.path.join(cls.tmp, "good")
        cat = CATALOGUE
        put(cls.good, "music.json", json.dumps(cat, ensure_ascii=False).encode("utf-8"))
        for name in manifest.all_pictures(cat):
            put(cls.good, name + ".png", png(8, 6))
        put(cls.good, "Sprites/dog.png", png(8, 6, colour=b"\x20\x60\xc0\xff"))  # its own button
        for name, (w, h, dark) in CARD_PICTURES.items():
            put(cls.good, name + ".png", png(w, h, dark=dark))
        # Every clip its own tone, so that no two animals share a recording, the animal sounds
        # each going up and down at its own pace.
        rhythm = {c: 3 + 2.5 * i for i, c in enumerate(c for e in cat for c in manifest.animal_sound_clips(e))}
        for i, name in enumerate(manifest.all_clips(cat)):
            tone(os.path.join(cls.tmp, "clip.ogg"), 0.5, 500 + 3 * i, tremolo=rhythm.get(name))
            with open(os.path.join(cls.tmp, "clip.ogg"), "rb") as f:
                put(cls.good, name + ".ogg", f.read())
        put(cls.good, "texts/cat.txt", "A cat.\n".encode("utf-8"))
        put(cls.good, "texts/cat.ru.txt", "Кошка.\n".encode("utf-8"))
        put(cls.good, "texts/dog.txt", "A dog.\n".encode("utf-8"))
        put(cls.good, "CREDITS", CREDITS.encode("utf-8"))
        clips.write(cls.good)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def pack(self):
        p = tempfile.mkdtemp(dir=self.tmp)
        shutil.rmtree(p)
        shutil.copytree(self.good, p)
        return p

    def test_complete_pack_passes_from_the_command_line(self):
        r = subprocess.run([sys.executable, os.path.join(HERE, "check_pack.py"), self.good,
                            "--scene", os.path.join(self.tmp, "none.json")],
                           stdout=subprocess.PIPE, text=True)
        self.assertEqual(r.returncode, 0, r.stdout)
        n_pic = len(manifest.all_pictures(CATALOGUE))
        self.assertRegex(r.stdout, r"^pack ok: %d pictures, %d clips, 2 texts \(\+1 in other languages\), [0-9.]+ MB; "
                         r"name voices recorded by people: ru 2/2, en 2/2, es 2/2, fr 2/2\n"
                         r"people's voices \(names, descriptions, praise, questions\): ru 2/2 0/2 0/2 0/3; "
                         r"en 2/2 1/2 0/2 0/3; es 2/2 0/2 0/2 0/3; fr 2/2 0/2 0/2 0/3; de 0/2 0/2 0/2 0/3; .*\n$"
                         % (n_pic, len(manifest.all_clips(CATALOGUE))))

    def test_faults_are_reported(self):
        def remove(rel):
            return lambda p: os.remove(os.path.join(p, rel))

        def clip(rel, seconds):
            return lambda p: tone(os.path.join(p, rel), seconds)

        def write(rel, data):
            return lambda p: put(p, rel, data)

        def credits(old, new):
            return lambda p: put(p, "CREDITS", CREDITS.replace(old, new).encode("utf-8"))

        def padded(rel, before, after):
            def damage(p):
                tone(os.path.join(self.tmp, "words.wav"), 0.5, 600, -16.0)  # -18 LUFS once padded
                subprocess.run(["sox", "-R", os.path.join(self.tmp, "words.wav"), os.path.join(p, rel),
                                "pad", str(before), str(after)], check=True)
            return damage

        def copy(src, dst):
            return lambda p: shutil.copyfile(os.path.join(p, src), os.path.join(p, dst))

        def spike(rel):
            def damage(p):
                os.remove(os.path.join(p, rel + ".ogg"))
                wav = os.path.join(p, rel + ".wav")
                tone(wav, 0.5, 700)
                with open(wav, "r+b") as f:   # one full-scale sample in the middle
                    f.seek(44 + 2 * 11025)
                    f.write(b"\xff\x7f")
            return damage

        cases = [
            ("missing clip", remove("Music/cat_golos_hi.ogg"), "clip Music/cat_golos_hi: missing"),
            ("clip too long", clip("Music/cat1.ogg", 6.5), "clip Music/cat1: lasts 6.500 s"),
            ("clip too short", clip("Music/PLAY.ogg", 0.1), "clip Music/PLAY: lasts 0.100 s"),
            ("clip not audio", write("Music/gde.ogg", b"OggS nonsense"), "clip Music/gde: does not decode"),
            ("missing effect with odd name", remove("Music/line_open (1).ogg"), "clip Music/line_open (1): missing"),
            ("missing picture", remove("Sprites/cat2.png"), "picture Sprites/cat2: missing"),
            ("picture too big", write("Sprites/ui/panel.png", png(600, 4)), "picture Sprites/ui/panel: 600x4 is larger"),
            ("background too big", write("Sprites/ui/bg1.png", png(1928, 4)),
             "picture Sprites/ui/bg1: 1928x4 is larger than 1920"),
            ("picture cut short", write("Sprites/cat.png", png(8, 6)[:40]), "picture Sprites/cat: damaged"),
            ("picture with a colour profile", write("Sprites/cat.png", png(8, 6, profile=True)),
             "picture Sprites/cat: carries a colour profile"),
            ("missing text", remove("texts/cat.txt"), "text texts/cat: missing"),
            ("text variant empty", write("texts/cat.ru.txt", b"\n"), "text texts/cat.ru: empty"),
            ("button picture too big", write("Sprites/cat.png", png(513, 4)), "picture Sprites/cat: 513x4 is larger than 512"),
            ("card picture too big", write("Sprites/dog1.png", png(1088, 816, dark="top")),
             "picture Sprites/dog1: 1088x816 is larger than 1080"),
            ("clip too loud", lambda p: tone(os.path.join(p, "Music/dog_golos.ogg"), 0.5, 900, -12.0),
             "clip Music/dog_golos: loudness -12"),
            ("clip too quiet", lambda p: tone(os.path.join(p, "Music/victory.ogg"), 0.5, 900, -20.0),
             "clip Music/victory: loudness -20"),
            ("clip clips", spike("Music/cat2"), "clip Music/cat2: peaks at"),
            ("sound synthesised", credits("voice de -> ", "voice de -> Music/cat1.ogg, "),
             "CREDITS: Music/cat1.ogg comes from espeak-ng voice de (espeak-ng 1 (Debian package)), not a recording"),
            ("recording shared", credits("a/dog.ogg -> Music/dog1.ogg, ", "a/cat.ogg -> Music/dog1.ogg\n  a/dog.ogg -> "),
             "CREDITS: a/cat.ogg serves both cat and dog"),
            ("buttons alike", write("Sprites/dog.png", png(8, 6, colour=b"\x84\x44\x20\xff")),
             "picture Sprites/dog: looks like the button of cat"),
            ("same clip for two animals", copy("Music/cat1.ogg", "Music/dog2.ogg"),
             "clip Music/dog2: the same recording as one of cat"),
            ("same recording encoded again", lambda p: (
                subprocess.run(["sox", "-R", "-n", "-r", "44100", "-c", "1", os.path.join(p, "Music/cat1.ogg"),
                                "synth", "0.8", "sine", "1000", "tremolo", "4", "90", "vol", "0.3", "fade", "t", "0.05"],
                               check=True),
                subprocess.run(["sox", "-R", os.path.join(p, "Music/cat1.ogg"), os.path.join(p, "Music/dog1.ogg"),
                                "gain", "-0.3"], check=True)),
             "clip Music/dog1: sounds like the same recording as Music/cat1"),
            ("no source for a sound", credits("a/dog.ogg -> Music/dog1.ogg, Music/dog2.ogg", "a/dog.ogg -> Music/dog1.ogg"),
             "CREDITS: no source for Music/dog2.ogg"),
            ("picture stretched", credits("(1600x1200)", "(1600x1600)"),
             "picture Sprites/dog1: 760x570 does not keep the proportions of its source 1600x1600"),
            ("photograph too small for the card", credits("(1600x1200)", "(400x300)"),
             "picture Sprites/dog1: its source a/dog.png (400x300) is drawn 2.37 times its size in a 1250x710 px box"),
            ("cut-out placed too large", credits("(x1.50)", "(x2.00)"),
             "picture Sprites/dog2: its source a/dog2.png (80x60) is drawn 1.75 times its size in a 1250x710 px box"),
            ("cut-out of unknown size", credits("a/dog2.png (80x60)", "a/dog2.png"),
             "CREDITS: Sprites/dog2.png comes from a/dog2.png, a picture of unknown size"),
            ("cut-out without its scale", credits(" (x1.50)", ""),
             "CREDITS: Sprites/dog2.png is made of a/dog2.png and more, without the scale it was placed at"),
            ("illustration rendered too small", write("Sprites/cat2.png", png(560, 420, dark="top")),
             "picture Sprites/cat2: 560x420 is drawn 1.69 times its size in a 1250x710 px box"),
            ("second picture the first mirrored", write("Sprites/cat2.png", png(760, 570, dark="right")),
             "picture Sprites/cat2: the mirror image of Sprites/cat1"),
            ("second picture the first again", write("Sprites/dog2.png", png(1080, 810, dark="top")),
             "picture Sprites/dog2: the same picture as Sprites/dog1"),
            ("sound clipped", sounds("Music/cat1", lambda np, t: np.clip(np.sin(2 * np.pi * 300 * t) * 3, -1, 1)
                                     * np.minimum(t / 0.05, 1)),
             "clip Music/cat1: clipped: flat factor"),
            # 100 ms 10.5 dB above a held sound: the 400 ms blocks of the loudness measure hold it
            # with some of the rest, and those without it pass the gate.
            ("sound with a burst", sounds("Music/dog2", lambda np, t: np.sin(2 * np.pi * 440 * t) * 0.5
                                          * np.minimum(t / 0.05, 1) * np.where(abs(t - 1.0) < 0.05, 1.0, 0.3), 2.0),
             "clip Music/dog2: its loudest 100 ms are"),
            ("sound starting at full level", sounds("Music/dog1", lambda np, t: np.sin(2 * np.pi * 440 * t) * 0.3),
             "clip Music/dog1: reaches its full level 0 ms after it starts"),
            # Voices and effects are held to the same rules: a stressed word, a click.
            ("name voice with a burst", sounds("Music/cat_golos_en", lambda np, t: np.sin(2 * np.pi * 220 * t) * 0.5
                                               * np.minimum(t / 0.05, 1) * np.where(abs(t - 1.0) < 0.05, 1.0, 0.3), 2.0),
             "clip Music/cat_golos_en: its loudest 100 ms are"),
            ("effect starting at full level", sounds("Music/button2", lambda np, t: np.sin(2 * np.pi * 2000 * t)
                                                     * np.exp(-t / 0.05), 0.3),
             "clip Music/button2: reaches its full level 0 ms after it starts"),
            ("second sound the first's start again", lambda p: subprocess.run(
                ["sox", os.path.join(p, "Music/cat1.ogg"), os.path.join(p, "Music/cat2.wav"), "trim", "0", "0.3"],
                check=True) and None or os.remove(os.path.join(p, "Music/cat2.ogg")),
             "clip Music/cat2: the start of Music/cat1 again"),
            ("name voice without a source", credits("Music/cat_golos_hi.ogg, ", ""),
             "CREDITS: no source for Music/cat_golos_hi.ogg"),
            ("name voices synthesised", write("CREDITS", CREDITS.replace(
                "  a/dog_desc_fr.ogg -> Music/dog_golos_fr.ogg\n", "").replace(
                "voice de -> ", "voice fr-fr -> Music/dog_golos_fr.ogg, ").encode("utf-8")),
             "name voices in fr: 1 of 2 are people's recordings, fewer than 2"),
            ("name voice starts late", padded("Music/cat_golos_de.ogg", 0.3, 0),
             "clip Music/cat_golos_de: 300 ms before its first word (at most 100)"),
            ("prompt ends late", padded("Music/gde.ogg", 0.05, 0.35),
             "clip Music/gde: 350 ms after its last word (at most 200)"),
            ("description says another stamp's text", credits("a/cat.txt -> ", "a/dog.txt -> "),
             "Music/cat_desc_en.ogg says a/cat_desc.ogg, but the panel shows a/dog.txt"),
            ("name says more than the name", write("texts/cat.txt", "A black cat.\n".encode("utf-8")),
             "Music/cat_golos_en.ogg says more than the name: 'A black cat.'"),
            ("catalogue member missing",
             write("music.json", json.dumps([{k: v for k, v in ANIMAL.items() if k != "skrit"}, DOG]).encode()),
             "music.json[0]: members missing ['skrit']"),
        ]
        for label, damage, expected in cases:
            with self.subTest(label):
                p = self.pack()
                damage(p)
                clips.write(p)  # as the cook writes it for the clips it made
                problems, _ = check_pack.check(p)
                self.assertTrue(any(expected in x for x in problems), problems)
                self.assertEqual(len(problems), 1, problems)

    def test_spoken_words_lie_near_the_clip_edges(self):
        cases = [  # silence before and after half a second of words -> the problem, if any
            (0.0, 0.0, None),
            (0.09, 0.19, None),
            (0.12, 0.0, "120 ms before its first word (at most 100)"),
            (0.0, 0.25, "250 ms after its last word (at most 200)"),
            (0.2, 0.3, "200 ms before its first word (at most 100), 300 ms after its last word (at most 200)"),
        ]
        words = os.path.join(self.tmp, "words.wav")
        tone(words, 0.5, 600)
        for before, after, expected in cases:
            with self.subTest(before=before, after=after):
                clip = os.path.join(self.tmp, "edges.wav")
                subprocess.run(["sox", "-R", words, clip, "pad", str(before), str(after)], check=True)
                self.assertEqual(check_voices.edge_problem(clip), expected)
        # A quiet breath 30 dB under the words counts as silence; one 20 dB under them as words.
        for gain, expected in ((-30, "400 ms before its first word (at most 100)"), (-20, None)):
            with self.subTest(breath=gain):
                breath = os.path.join(self.tmp, "breath.wav")
                tone(breath, 0.4, 300, -18.0 + gain)
                clip = os.path.join(self.tmp, "edges.wav")
                subprocess.run(["sox", "-R", breath, words, clip], check=True)
                self.assertEqual(check_voices.edge_problem(clip), expected)

    def test_card_pictures_are_checked_against_the_box_given(self):
        # The 760x570 photographs hold up to a box of 1140x855 px (1.5 times), the 1080x810
        # illustrations to 1620x1215, the cut-out placed at 1.5 times only up to its picture's size.
        cases = [
            ("1080", []),
            ("1140x900", ["picture Sprites/dog2: its source a/dog2.png (80x60) is drawn 1.58 times its size"
                          " in a 1140x900 px box"]),
            ("1200", ["picture Sprites/cat1: 760x570 is drawn 1.58 times its size in a 1200x1200 px box",
                      "picture Sprites/dog1: 760x570 is drawn 1.58 times its size in a 1200x1200 px box",
                      "picture Sprites/dog2: its source a/dog2.png (80x60) is drawn 1.67 times its size"
                      " in a 1200x1200 px box"]),
        ]
        with open(os.path.join(self.good, "CREDITS"), encoding="utf-8") as f:
            sources = check_pictures.credit_sources(f.read())
        for box, expected in cases:
            with self.subTest(box=box):
                self.assertEqual(check_pictures.picture_problems(self.good, CATALOGUE, sources, check_pack.box_size(box)),
                                 expected)
        r = subprocess.run([sys.executable, os.path.join(HERE, "check_pack.py"), self.good, "--card-box", "1140x900",
                            "--scene", os.path.join(self.tmp, "none.json")], stdout=subprocess.PIPE, text=True)
        self.assertEqual((r.returncode, r.stdout.splitlines()[1:]), (1, ["  " + p for p in cases[1][1]]))

    def test_the_record_of_clips_must_match_them(self):
        def edit(change):
            def damage(p):
                path = os.path.join(p, clips.RECORD)
                with open(path) as f:
                    r = json.load(f)
                change(r["clips"])
                with open(path, "w") as f:
                    json.dump(r, f)
            return damage

        def replaced(p):  # a clip changed after the record was written
            tone(os.path.join(p, "Music/cat1.ogg"), 0.75)

        cases = [
            ("no record", lambda p: os.remove(os.path.join(p, clips.RECORD)),
             ["clips.json: missing or not a record of clips"]),
            ("not a record", lambda p: put(p, clips.RECORD, b"[1, 2]"),
             ["clips.json: missing or not a record of clips"]),
            ("a clip left out", edit(lambda c: c.pop("Music/cat1.ogg")),
             ["clips.json: does not list Music/cat1.ogg"]),
            ("a clip the pack lacks", edit(lambda c: c.update({"Music/none.ogg": c["Music/cat1.ogg"]})),
             ["clips.json: lists Music/none.ogg, which the pack does not have"]),
            ("a length that is not the clip's", edit(lambda c: c["Music/cat1.ogg"].update(frames=22051)),
             ["clips.json: Music/cat1.ogg: frames 22051, the file has 22050"]),
            ("a rate and channels that are not", edit(lambda c: c["Music/dog1.ogg"].update(rate=48000, channels=2)),
             ["clips.json: Music/dog1.ogg: rate 48000, the file has 44100",
              "clips.json: Music/dog1.ogg: channels 2, the file has 1"]),
            ("a clip cooked again", replaced,
             ["clips.json: Music/cat1.ogg: frames 22050, the file has 33075",
              "clips.json: Music/cat1.ogg: bytes"]),
        ]
        for label, damage, expected in cases:
            with self.subTest(label):
                p = self.pack()
                self.assertEqual(check_files.record_problems(p), [])
                damage(p)
                problems = check_files.record_problems(p)
                self.assertEqual(len(problems), len(expected), problems)
                for want, got in zip(expected, problems):
                    self.assertTrue(got.startswith(want), problems)

    def test_engine_fallbacks_are_accepted(self):
        p = self.pack()
        os.remove(os.path.join(p, "Music/cat2.ogg"))
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", os.path.join(p, "Music/cat2.wav"),
                        "synth", "0.4", "sine", "1000", "vol", "0.178", "fade", "t", "0.05"], check=True)
        os.rename(os.path.join(p, "texts/cat.txt"), os.path.join(p, "texts/cat"))
        clips.write(p)  # the WAV's rate, channels and length as sox reads them
        self.assertEqual(clips.read(p)["clips"]["Music/cat2.wav"]["channels"], 2)
        self.assertEqual(check_pack.check(p)[0], [])

    def test_scene_picture_names_are_checked(self):
        scene = {"screens": [{"widgets": [{"picture": "ui/frame"}, {"label": "ui/not_there"}]}],
                 "sprites": ["cat1.png", "Sprites/nothing"], "volume": 3, "title": "Где?"}
        path = os.path.join(self.tmp, "scene.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(scene, f, ensure_ascii=False)
        self.assertEqual(check_files.scene_pictures(scene),
                         ["Sprites/cat1", "Sprites/nothing", "Sprites/ui/frame", "Sprites/ui/not_there"])
        problems, _ = check_pack.check(self.good, path)
        self.assertEqual(sorted(problems), ["picture Sprites/nothing: missing (Sprites/nothing.png)",
                                            "picture Sprites/ui/not_there: missing (Sprites/ui/not_there.png)"])

    def test_scene_texts_have_all_eight_languages(self):
        every = {lang: "x" for lang in manifest.LANGS}
        scene = {"objects": [
            {"name": "Title", "text": {"text": "Minutes", "translations": every}},
            {"name": "Hint", "text": {"text": "Hold", "translations": dict(every, fi="", hi=None)}},
            {"name": "Plain", "text": {"text": "12"}},
            {"name": "Panel", "children": [{"text": {"text": "Loop", "translations": {"en": "Loop"}}}]}]}
        self.assertEqual(check_pack.translation_problems(scene), [
            "scene: text of Hint has no translation in hi, fi",
            "scene: text of Panel has no translation in ru, es, fr, de, hi, fi, in"])

    def test_the_game_may_speak_only_the_language_chosen(self):
        # A stand-in for the game's headless runner that, whatever the language, praises in
        # English and else says what the language's clips say.
        game = os.path.join(self.tmp, "game.py")
        with open(game, "w", encoding="utf-8") as f:
            f.write("#!%s\nimport sys\nsys.path.insert(0, %r)\nimport manifest\n"
                    "lang = sys.argv[sys.argv.index('--system-language') + 1]\n"
                    "for kind in ('where', 'who_says', 'who_pictured', 'retry'):\n"
                    "    print('[1.000] music_src play ' + manifest.prompt_clip(kind, lang))\n"
                    "print('[1.000] music_src play Music/good2')\n"
                    "print('[1.500] audio_src play Music/cat_golos' + ('' if lang == 'ru' else '_' + lang))\n"
                    "print('[2.000] audio_src play Music/cat1')\n" % (sys.executable, HERE))
        os.chmod(game, 0o755)
        problems = check_pack.play_languages(game, self.good, CATALOGUE)
        expected = []
        for lang in manifest.LANGS:
            if lang != "en":
                expected += ["game in %s plays clips of other languages: Music/good2" % lang,
                             "game in %s: %s never played" % (lang, manifest.prompt_clip("praise", lang))]
        self.assertEqual(problems, expected)

    def test_pictures_are_no_larger_than_the_scene_draws_them(self):
        # The close icon drawn at 96 and, in the portrait layout, at 150 scaled
        # 0.75 (112.5); the button picture at 212 scaled 1.05 (222.6); the
        # panel stretched; the key in a 420x90 box.
        scene = {
            "layouts": [{"name": "wide", "from": 1.5, "frame": [1920, 1080]},
                        {"name": "portrait", "frame": [1080, 1920]}],
            "objects": [
                {"name": "Close", "size": [96, 96], "image": {"picture": "Sprites/ui/close"},
                 "layout": {"portrait": {"size": [150, 150], "scale": [0.75, 0.75, 1]}}},
                {"name": "Plate", "size": [100, 100], "image": {"picture": "Sprites/ui/panel", "stretch": True}},
                {"name": "Field", "size": [420, 90], "image": {"picture": "Sprites/ui/key"}},
                {"name": "level_roditel", "size": [778, 1042], "layout": {"portrait": {"scale": [1.05, 1.05, 1]}}},
            ],
            "templates": [{"name": "prefab_cat", "size": [250, 250], "children": [
                {"name": "Picture", "size": [212, 212], "image": {"picture": ""}}]}],
        }
        path = os.path.join(self.tmp, "drawn.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(scene, f)
        cases = [
            ("Sprites/ui/close", png(120, 120), None),
            ("Sprites/ui/close", png(128, 128), "128x128 is larger than 120 px"),
            ("Sprites/cat", png(224, 224), None),
            ("Sprites/cat", png(232, 232), "232x232 is larger than 224 px"),
            ("Sprites/ui/panel", png(512, 320), None),
            ("Sprites/ui/key", png(96, 96), None),
            ("Sprites/ui/key", png(400, 80), None),
            ("Sprites/ui/key", png(104, 104), "104x104 is larger than 96 px"),
        ]
        for name, data, expected in cases:
            with self.subTest(name=name, expected=expected):
                p = self.pack()
                put(p, name + ".png", data)
                problems, _ = check_pack.check(p, path)
                self.assertEqual(problems, ["picture %s: %s" % (name, expected)] if expected else [])


if __name__ == "__main__":
    unittest.main()
