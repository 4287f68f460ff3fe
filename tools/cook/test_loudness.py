"""Tests for loudness.py and the cook's loudness normalisation.
Run from tools/cook:  python3 -m unittest test_loudness
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import sounds  # noqa: E402
import loudness  # noqa: E402
import manifest  # noqa: E402


def tone(path, seconds, amp, freq=1000):
    subprocess.run(["sox", "-R", "-n", "-r", "44100", "-c", "1", path, "synth", str(seconds), "sine", str(freq),
                    "fade", "h", "0.005", str(seconds), "0.005", "vol", str(amp)], check=True)


@unittest.skipUnless(shutil.which("sox"), "needs sox")
class LoudnessTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp)

    def test_short_and_long_clips_of_one_level_come_out_equally_loud(self):
        # 0.21 s is the length of the page-building pluck; 0.1 s is shorter than a quarter block.
        long_wav = os.path.join(self.tmp, "long.wav")
        tone(long_wav, 2.0, 0.2)
        long_level = loudness.lufs(long_wav)
        for seconds in (0.1, 0.21, 0.39, 0.6):
            with self.subTest(seconds=seconds):
                wav = os.path.join(self.tmp, "short.wav")
                tone(wav, seconds, 0.2)
                self.assertAlmostEqual(loudness.lufs(wav), long_level, delta=0.3)
                out = os.path.join(self.tmp, "short.ogg")
                sounds.normalise(wav, out, self.tmp)
                self.assertAlmostEqual(loudness.lufs(out), manifest.TARGET_LUFS, delta=0.5)
                # The same gain as the long tone gets: normalising keeps the two levels equal.
                ref = os.path.join(self.tmp, "long.ogg")
                sounds.normalise(long_wav, ref, self.tmp)
                self.assertAlmostEqual(loudness.peak_db(out), loudness.peak_db(ref), delta=0.5)

    def test_silence_measures_minus_infinity(self):
        silent = os.path.join(self.tmp, "silent.wav")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "1", silent, "trim", "0", "0.3"], check=True)
        self.assertEqual(loudness.lufs(silent), float("-inf"))


if __name__ == "__main__":
    unittest.main()
