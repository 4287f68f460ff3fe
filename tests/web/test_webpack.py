"""The web's versions of pack files (src/web/webpack.py) on tiny fixtures: which photographs
become JPEG and which keep their transparency, which clips go to 22050 Hz, what a subset font
keeps, and the maskable icon in a launcher's circle.

    /usr/bin/python3 -m unittest discover -s tests/web -p 'test_*.py'
"""
import os
import random
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "web"))
import webpack  # noqa: E402
from PIL import Image  # noqa: E402


class WebPack(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.assets = os.path.join(self.tmp.name, "assets")
        self.work = os.path.join(self.tmp.name, "work")
        os.makedirs(os.path.join(self.assets, "Sprites", "ui"))
        os.makedirs(os.path.join(self.assets, "Music"))

    def tearDown(self):
        self.tmp.cleanup()

    def picture(self, rel, mode, hole=False):
        # Noise, as a photograph's pixels are (a flat picture is smallest as it is).
        n = len(mode)
        noise = bytes(b if (i % n) != 3 else 255 for i, b in enumerate(random.Random(7).randbytes(64 * 48 * n)))
        im = Image.frombytes(mode, (64, 48), noise)
        if hole:
            im.putpixel((0, 0), (0, 0, 0, 0))
        im.save(os.path.join(self.assets, rel))

    def clip(self, rel, synth):
        subprocess.run(["sox", "-R", "-n", "-r", "44100", "-c", "1", os.path.join(self.assets, rel),
                        "synth", "1"] + synth + ["vol", "0.5"], check=True)

    def test_pictures_and_clips_take_the_web_form_their_content_calls_for(self):
        self.picture("Sprites/cat1.png", "RGB")              # a photograph
        self.picture("Sprites/cow1.png", "RGBA")             # a photograph with an opaque alpha
        self.picture("Sprites/dog1.png", "RGBA", hole=True)  # cut out on transparency
        self.picture("Sprites/ui/panel.png", "RGB")          # an interface picture: as cooked
        Image.new("RGB", (1920, 1080), (120, 200, 250)).save(os.path.join(self.assets, "Sprites/ui/bg1.png"))
        self.clip("Music/cat_golos_en.ogg", ["sine", "440"])  # nothing above 10.5 kHz
        self.clip("Music/bird1.ogg", ["whitenoise"])          # everything up there
        files = ["Sprites/cat1.png", "Sprites/dog1.png", "Sprites/cow1.png", "Sprites/ui/panel.png", "Sprites/ui/bg1.png",
                 "Music/cat_golos_en.ogg", "Music/bird1.ogg"]
        made = webpack.make_all(self.assets, files, self.work, 2)
        for photo in ("cat1", "cow1"):
            self.assertEqual(made["Sprites/%s.png" % photo][0], "Sprites/%s.jpg" % photo)
            self.assertEqual(Image.open(made["Sprites/%s.png" % photo][1]).format, "JPEG")
            self.assertLess(os.path.getsize(made["Sprites/%s.png" % photo][1]),
                            os.path.getsize(os.path.join(self.assets, "Sprites/%s.png" % photo)))
        self.assertEqual(made["Sprites/dog1.png"][0], "Sprites/dog1.png")
        im = Image.open(made["Sprites/dog1.png"][1])
        self.assertEqual(im.mode, "P", "256 colours")
        im = im.convert("RGBA")
        self.assertEqual(im.getpixel((0, 0))[3], 0, "the cut-out keeps its transparent pixel")
        self.assertEqual(im.getpixel((10, 10))[3], 255)
        self.assertEqual(made["Sprites/ui/panel.png"], ("Sprites/ui/panel.png",
                                                       os.path.join(self.assets, "Sprites/ui/panel.png")))
        self.assertEqual(made["Sprites/ui/bg1.png"][0], "Sprites/ui/bg1.png")
        self.assertEqual(Image.open(made["Sprites/ui/bg1.png"][1]).size, webpack.BACKGROUND_SIZE)
        rate = lambda rel: int(subprocess.run(["soxi", "-r", made[rel][1]], check=True,
                                              capture_output=True).stdout)
        self.assertEqual(rate("Music/cat_golos_en.ogg"), 22050)
        self.assertEqual(rate("Music/bird1.ogg"), 44100)
        for rel in ("Music/cat_golos_en.ogg", "Music/bird1.ogg"):
            self.assertLessEqual(os.path.getsize(made[rel][1]), os.path.getsize(os.path.join(self.assets, rel)))
        # A second run with nothing changed makes nothing again.
        before = {rel: os.stat(path).st_mtime_ns for rel, (_, path) in made.items()}
        again = webpack.make_all(self.assets, files, self.work, 2)
        self.assertEqual(again, made)
        self.assertEqual({rel: os.stat(path).st_mtime_ns for rel, (_, path) in again.items()}, before)

    def test_a_subset_font_keeps_the_characters_given_and_drops_the_rest(self):
        from fontTools.ttLib import TTFont
        font = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"
        out = webpack.subset_font(font, "Кошка cat", self.work)
        cmap = TTFont(out).getBestCmap()
        for c in "Кошка cat":
            self.assertIn(ord(c), cmap, c)
        self.assertNotIn(ord("Ж"), cmap)
        self.assertLess(os.path.getsize(out), os.path.getsize(font) / 10)

    def test_the_maskable_icon_fills_a_circle_with_its_sky_and_ground(self):
        # The game's icon made maskable: on the rim of the circle a launcher cuts (the largest
        # inside the square), the bottom is the ground's colour and the top the sky's, with no
        # strip of the sky below the ground nor of any other colour at the edge.
        svg = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "desktop", "animals.svg")
        webpack.icons(svg, self.tmp.name, self.work)
        im = Image.open(os.path.join(self.tmp.name, "icon-maskable-512.png")).convert("RGB")
        self.assertEqual(im.size, (512, 512))
        sky, ground = im.getpixel((256, 4)), im.getpixel((256, 508))
        close = lambda a, b: sum(abs(x - y) for x, y in zip(a, b)) < 30
        self.assertTrue(close(ground, (0x7B, 0xC7, 0x4D)), ground)
        self.assertTrue(close(sky, (0x7C, 0xC8, 0xF5)), sky)
        import math
        for k in range(360):
            a = math.radians(k)
            x, y = 256 + 250 * math.cos(a), 256 + 250 * math.sin(a)
            p = im.getpixel((int(x), int(y)))
            if y > 400:
                self.assertTrue(close(p, ground), "at %d degrees: %s" % (k, p))
            else:
                self.assertTrue(close(p, ground) or close(p, sky), "at %d degrees: %s" % (k, p))


if __name__ == "__main__":
    unittest.main()
