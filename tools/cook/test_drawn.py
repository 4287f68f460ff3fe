"""Tests for drawn.py on a tiny scene.
Run from tools/cook:  python3 -m unittest test_drawn
"""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import drawn  # noqa: E402
import manifest  # noqa: E402

# Two layouts; a bar scaled down in the wide one, a panel that pulses, plates
# and backgrounds, a swapped picture and a button template with a scale.
SCENE = {
    "layouts": [{"name": "wide", "from": 1.5, "frame": [1920, 1080]},
                {"name": "portrait", "frame": [1080, 1920]}],
    "objects": [
        {"name": "Page", "fill": True, "size": [1920, 1080], "children": [
            {"name": "Bg", "cover": True, "size": [1920, 1080], "image": {"picture": "Sprites/ui/bg"}},
            {"name": "Plate", "size": [300, 200], "image": {"picture": "Sprites/ui/panel", "stretch": True}},
            {"name": "Bar", "scale": [0.5, 0.5, 1], "layout": {"portrait": {"scale": [1, 1, 1]}}, "children": [
                {"name": "Close", "anchor": "top", "size": [200, 120], "image": {"picture": "ui/close"},
                 "layout": {"portrait": {"size": [90, 300]}}},
            ]},
            {"name": "Small", "size": [60, 60], "image": {"picture": "Sprites/ui/close"}},
            {"name": "Sound", "size": [80, 80], "image": {"picture": "Sprites/ui/one"}},
            {"name": "Lamp", "size": [150, 150], "image": {"picture": "Sprites/ui/lamp"}},
            {"name": "Tiny", "size": [50, 50], "image": {"picture": "Sprites/ui/tiny"}},
            {"name": "Wide", "size": [300, 100], "image": {"picture": "Sprites/ui/banner"}},
            {"name": "Glow", "size": [200, 200], "anim": {"style": "pulse"}, "children": [
                {"name": "Star", "size": [100, 100], "image": {"picture": "Sprites/ui/star"}}]},
            {"name": "Still", "size": [200, 200], "anim": {"style": "pulse", "enabled": False}, "children": [
                {"name": "Moon", "size": [100, 100], "image": {"picture": "Sprites/ui/moon"}}]},
            {"name": "Grid", "size": [778, 778], "layout": {"portrait": {"scale": [1.05, 1.05, 1]}}},
        ]},
    ],
    "templates": [
        {"name": "prefab_cat", "size": [250, 250], "children": [
            {"name": "Picture", "size": [212, 212], "image": {"picture": ""}},
            {"name": "Frame", "size": [250, 250], "image": {"picture": "Sprites/ui/frame", "stretch": True}}]},
    ],
}


def scene_drawn():
    return drawn.Drawn(SCENE, swaps={"Sound": ["Sprites/ui/lamp", "Sprites/ui/tiny", "Sprites/ui/other"]},
                       runtime_scales={"Sound": 1.5}, template_parents={"prefab_cat": "Grid"})


class DrawnTest(unittest.TestCase):
    def test_largest_side_across_layouts(self):
        d = scene_drawn()
        cases = [
            # Close: 200x120 at 0.5 (60) wide, 90x300 at 1 (90) portrait; Small 60.
            ("Sprites/ui/close", 1, 1, 90),
            ("Sprites/ui/banner", 1, 1, 100),      # a square picture fits the box's shorter side
            ("Sprites/ui/banner", 3, 1, 300),      # a 3:1 picture fills it
            ("Sprites/ui/banner", 4, 1, 300),
            ("Sprites/ui/star", 1, 1, 106),        # under a pulsing parent
            ("Sprites/ui/moon", 1, 1, 100),        # the pulse is switched off
            ("Sprites/ui/one", 1, 1, 120),         # 80, scaled 1.5 by the game at times
            ("Sprites/ui/other", 1, 1, 120),       # only ever shown from code, on Sound
            ("Sprites/ui/lamp", 1, 1, 150),        # shown on Lamp and on Sound: the larger
            ("Sprites/ui/tiny", 1, 1, 120),
        ]
        for name, w, h, side in cases:
            with self.subTest(name=name, w=w, h=h):
                self.assertAlmostEqual(d.side(name, w, h), side)

    def test_stretched_and_screen_pictures_are_kept(self):
        d = scene_drawn()
        for name in ("Sprites/ui/bg", "Sprites/ui/panel", "Sprites/ui/frame", "Sprites/ui/nowhere"):
            with self.subTest(name=name):
                self.assertIsNone(d.side(name))
        self.assertTrue(d.kept("Sprites/ui/bg"))
        # Covering the portrait screen (1080x1920) with a 16:9 picture.
        self.assertAlmostEqual(max(u.box[0] for u in d.pictures["Sprites/ui/bg"]), 1920 * 1920 / 1080)

    def test_button_picture_in_the_template_copy(self):
        d = scene_drawn()
        self.assertAlmostEqual(d.button_side(), 212 * 1.05)
        self.assertEqual(drawn.cooked_side(d.button_side(), 1000), 224)
        self.assertIsNone(drawn.Drawn(SCENE, template_parents={}).button_side())

    def test_cooked_side(self):
        for side, cap, want in [(96, 256, 96), (96.0000001, 256, 96), (96.2, 256, 104), (124.8, 256, 128),
                                (300, 256, 256), (0.5, 256, 8)]:
            with self.subTest(side=side, cap=cap):
                self.assertEqual(drawn.cooked_side(side, cap), want)

    def test_the_game_scene_places_every_interface_picture(self):
        # An interface picture the scene neither places nor keeps would be
        # cooked at full size unnoticed: one shown only from code belongs in
        # drawn.SWAPS.  The victory picture is a quiz picture (WinImage).
        d = drawn.Drawn(drawn.load())
        unplaced = [n for n in manifest.ui_pictures() if d.side(n) is None and not d.kept(n)]
        self.assertEqual(unplaced, ["Sprites/pobedaa"])
        self.assertTrue(d.button_side())


if __name__ == "__main__":
    unittest.main()
