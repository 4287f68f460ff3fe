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
import check_pack  # noqa: E402
import manifest  # noqa: E402

ANIMAL = {"image1": "cat", "string1": "кошка", "string1_EN": "cat", "string1_ES": "gato",
          "string1_FR": "chat", "string1_DE": "Katze", "string1_HI": "बिल्ली",
          "string1_FI": "pusa", "string1_IN": "kucing", "music": "cat",
          "text1": "texts/cat", "skrit": False}


def png(w, h):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + b"\x80\x40\x20\xff" * w for _ in range(h))
    return (check_pack.PNG_SIG + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def tone(path, seconds):
    subprocess.run(["sox", "-R", "-n", "-r", "44100", "-c", "1", path, "synth", str(seconds), "sine", "440"],
                   check=True)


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
        clip = os.path.join(cls.tmp, "clip.ogg")
        tone(clip, 0.5)
        with open(clip, "rb") as f:
            ogg = f.read()
        cat = [ANIMAL]
        put(cls.good, "music.json", json.dumps(cat, ensure_ascii=False).encode("utf-8"))
        for name in manifest.all_pictures(cat):
            put(cls.good, name + ".png", png(8, 6))
        for name in manifest.all_clips(cat):
            put(cls.good, name + ".ogg", ogg)
        put(cls.good, "texts/cat.txt", "A cat.\nКошка.\n".encode("utf-8"))
        put(cls.good, "CREDITS", b"credits\n")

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
        n_pic = len(manifest.all_pictures([ANIMAL]))
        self.assertRegex(r.stdout, r"^pack ok: %d pictures, %d clips, 1 texts, [0-9.]+ MB\n$"
                         % (n_pic, len(manifest.all_clips([ANIMAL]))))

    def test_faults_are_reported(self):
        def remove(rel):
            return lambda p: os.remove(os.path.join(p, rel))

        def clip(rel, seconds):
            return lambda p: tone(os.path.join(p, rel), seconds)

        def write(rel, data):
            return lambda p: put(p, rel, data)

        cases = [
            ("missing clip", remove("Music/cat_golos_hi.ogg"), "clip Music/cat_golos_hi: missing"),
            ("clip too long", clip("Music/cat1.ogg", 6.5), "clip Music/cat1: lasts 6.500 s"),
            ("clip too short", clip("Music/PLAY.ogg", 0.1), "clip Music/PLAY: lasts 0.100 s"),
            ("clip not audio", write("Music/gde.ogg", b"OggS nonsense"), "clip Music/gde: does not decode"),
            ("missing effect with odd name", remove("Music/line_open (1).ogg"), "clip Music/line_open (1): missing"),
            ("missing picture", remove("Sprites/cat2.png"), "picture Sprites/cat2: missing"),
            ("picture too big", write("Sprites/ui/bg1.png", png(600, 4)), "picture Sprites/ui/bg1: 600x4 is larger"),
            ("picture cut short", write("Sprites/cat.png", png(8, 6)[:40]), "picture Sprites/cat: damaged"),
            ("missing text", remove("texts/cat.txt"), "text texts/cat: missing"),
            ("catalogue member missing",
             write("music.json", json.dumps([{k: v for k, v in ANIMAL.items() if k != "skrit"}]).encode()),
             "music.json[0]: members missing ['skrit']"),
        ]
        for label, damage, expected in cases:
            with self.subTest(label):
                p = self.pack()
                damage(p)
                problems, _ = check_pack.check(p)
                self.assertTrue(any(expected in x for x in problems), problems)
                self.assertEqual(len(problems), 1, problems)

    def test_engine_fallbacks_are_accepted(self):
        p = self.pack()
        os.remove(os.path.join(p, "Music/cat2.ogg"))
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", os.path.join(p, "Music/cat2.wav"),
                        "synth", "0.4", "sine", "300"], check=True)
        os.rename(os.path.join(p, "texts/cat.txt"), os.path.join(p, "texts/cat"))
        self.assertEqual(check_pack.check(p)[0], [])

    def test_scene_picture_names_are_checked(self):
        scene = {"screens": [{"widgets": [{"picture": "ui/frame"}, {"label": "ui/not_there"}]}],
                 "sprites": ["cat1.png", "Sprites/nothing"], "volume": 3, "title": "Где?"}
        path = os.path.join(self.tmp, "scene.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(scene, f, ensure_ascii=False)
        self.assertEqual(check_pack.scene_pictures(scene),
                         ["Sprites/cat1", "Sprites/nothing", "Sprites/ui/frame", "Sprites/ui/not_there"])
        problems, _ = check_pack.check(self.good, path)
        self.assertEqual(sorted(problems), ["picture Sprites/nothing: missing (Sprites/nothing.png)",
                                            "picture Sprites/ui/not_there: missing (Sprites/ui/not_there.png)"])


if __name__ == "__main__":
    unittest.main()
