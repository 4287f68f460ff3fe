"""Tests for clips.py: the record of a pack's clips holds what the game reads of each file.
Run from tools/cook:  python3 -m unittest test_clips
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import clips  # noqa: E402


def pages(data):
    """(offset, length) of each page of an Ogg file."""
    out, pos = [], 0
    while pos + 27 <= len(data):
        n = data[pos + 26]
        length = 27 + n + sum(data[pos + 27:pos + 27 + n])
        out.append((pos, length))
        pos += length
    return out


def ogg_crc(data):
    crc = 0
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if crc & 0x80000000 else (crc << 1) & 0xFFFFFFFF
    return crc


def with_granule(data, page, granule):
    """`data` with the granule position of page `page` (-1: the last) set, its checksum made again."""
    b = bytearray(data)
    at, length = pages(data)[page]
    struct.pack_into("<q", b, at + 6, granule)
    struct.pack_into("<I", b, at + 22, 0)
    struct.pack_into("<I", b, at + 22, ogg_crc(b[at:at + length]))
    return bytes(b)


def granule(data, page):
    return struct.unpack_from("<q", data, pages(data)[page][0] + 6)[0]


@unittest.skipUnless(shutil.which("sox"), "needs sox")
class OggLengthTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        path = os.path.join(cls.tmp, "noise.ogg")
        subprocess.run(["sox", "-R", "-n", "-r", "44100", "-c", "1", path, "synth", "1.5", "whitenoise",
                        "vol", "0.3"], check=True)
        with open(path, "rb") as f:
            cls.ogg = f.read()
        cls.frames = int(subprocess.run(["soxi", "-s", path], capture_output=True, check=True).stdout)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_length_is_what_the_believable_pages_say(self):
        ogg = self.ogg
        self.assertGreater(len(pages(ogg)), 4)
        before_last = granule(ogg, -2)
        last = pages(ogg)[-1]
        cases = [
            ("a whole file: its last page", ogg, self.frames),
            ("a last page claiming 2^40 frames: the page before it", with_granule(ogg, -1, 1 << 40), before_last),
            ("a last page claiming more than its packets hold", with_granule(ogg, -1, 100 * 44100), before_last),
            ("a last page going back: readers cut the sound off there", with_granule(ogg, -1, 22050), 22050),
            ("a page in the middle going back is passed over", with_granule(ogg, -3, 10), self.frames),
            ("cut inside its last page: the page before it", ogg[:last[0] + last[1] // 2], before_last),
            ("no page says a length", None, None),
        ]
        for label, data, frames in cases:
            with self.subTest(label):
                if data is None:
                    data = ogg
                    for k in range(2, len(pages(ogg))):
                        data = with_granule(data, k, -1)
                info = clips.ogg_info(data)
                if frames is None:
                    self.assertIsNone(info)
                else:
                    self.assertEqual(info, (44100, 1, frames))

    def test_what_is_not_an_ogg_vorbis_file_has_no_entry(self):
        for label, data in [("empty", b""), ("text", b"OggS nonsense"), ("cut in its first page", self.ogg[:40])]:
            with self.subTest(label):
                self.assertIsNone(clips.ogg_info(data))
        wav = os.path.join(self.tmp, "x.wav")
        subprocess.run(["sox", "-n", "-r", "8000", "-c", "2", "-b", "16", wav, "synth", "0.5", "sine", "440"],
                       check=True)
        with open(wav, "rb") as f:
            data = f.read()
        self.assertEqual(clips.wav_info(data), (8000, 2, 4000))
        self.assertEqual(clips.wav_info(data[:-400]), (8000, 2, 3900), "a data chunk cut short")


if __name__ == "__main__":
    unittest.main()
