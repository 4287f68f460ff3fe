"""Tests for the pictures the cook renders.  Run from tools/cook:  python3 -m unittest test_cook"""

import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import jobs  # noqa: E402
import pictures  # noqa: E402
import manifest  # noqa: E402


@unittest.skipUnless(shutil.which("rsvg-convert"), "needs librsvg2-bin")
class BackgroundTest(unittest.TestCase):
    def test_page_backgrounds_are_rendered_at_the_screen_size(self):
        # A 1920x1080 screen draws them unscaled, whatever size the drawing itself gives.
        d = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, d)
        from PIL import Image
        for name in manifest.BACKGROUNDS:
            with self.subTest(name):
                job = pictures.job_background("Sprites/ui/%s.png" % name, os.path.join(jobs.ART, name + ".svg"))
                out = os.path.join(d, name + ".png")
                job.build(out, d)
                with Image.open(out) as im:
                    self.assertEqual(im.size, manifest.BACKGROUND_SIZE)
                    self.assertGreaterEqual(im.size, (1920, 1080))


if __name__ == "__main__":
    unittest.main()
