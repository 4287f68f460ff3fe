"""How large the scene draws each picture it names.

Reads the scene file (data/scene.json) the way the game lays it out and
finds, for every object that shows a picture, the box the picture is fitted
into in each layout variant: the object's size with the variant's
overrides, times its own scale and its parents' scales, times 1.06 where
the object or a parent pulses.  The game fits a picture inside its box with
its proportions kept, so a square picture is drawn at the box's shorter
side.  World units are pixels on a screen of the variant's frame, so a
picture cooked at its largest drawn side is never enlarged there.

Pictures stretched to their box (the plain plates: panel, frame) and
pictures that fill or cover the screen (page backgrounds, the full-screen
advert) are drawn at whatever size the box or the screen has; they are
"kept": nothing here limits them, and they keep the size they are cooked at.

A few things the game does at run time are listed below (TEMPLATE_PARENTS,
SWAPS, RUNTIME_SCALES); they follow the code named beside each and must be
changed with it.
"""

import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE = os.path.join(HERE, "..", "..", "data", "scene.json")

PULSE = 1.06  # largest scale of the "pulse" animation (src/platform/sdl/draw.cpp)

# Templates the game copies, and the object the copies go under
# (src/catalogue/builder.cpp, src/quiz/guess_picture.cpp).
TEMPLATE_PARENTS = {"prefab_cat": "level_roditel", "sharik": "Pn_game"}

# The catalogue button template; the game puts the animal's button picture on
# its first child (src/catalogue/builder.cpp).
BUTTON_TEMPLATE = "prefab_cat"

# Pictures the game shows on an object in place of the one the scene gives it
# (GameManager's buttonSprites, by src/catalogue/animal_button.cpp,
# src/catalogue/sequencer.cpp, src/player/speed_loop.cpp, src/core/languages.cpp,
# src/catalogue/builder.cpp).
SWAPS = {
    "soundman": ["Sprites/ui/sound_one", "Sprites/ui/sound_random"],
    "SpeedButton": ["Sprites/ui/speed_normal", "Sprites/ui/speed_fast", "Sprites/ui/speed_slow"],
    "ButLng": ["Sprites/ui/flag_" + lang for lang in ("ru", "en", "es", "fr", "de", "hi", "in", "fi")],
    "mybg": ["Sprites/ui/bg1", "Sprites/ui/bg2", "Sprites/ui/bg3", "Sprites/ui/bg4"],
}

# Scales the game gives an object at times: the marked slower/faster and loop
# toggles (src/player/speed_loop.cpp) and a bubble grown to its largest
# (src/bubbles/bubble.cpp).
RUNTIME_SCALES = {"Bt1": 1.3, "Bt2": 1.3, "Bt4": 1.3, "sharik": 1.8}

PLACEMENT_KEYS = ("size", "scale", "fill", "cover")


def load(path=SCENE):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def fitted_side(box, w=1.0, h=1.0):
    """The longer side of a w x h picture fitted inside `box` (bw, bh)."""
    bw, bh = box
    if w <= 0 or h <= 0:
        return 0.0
    return max(w, h) * min(bw / w, bh / h)


def cooked_side(drawn, cap):
    """A drawn side rounded up to a multiple of 8 px, at most `cap`."""
    return min(cap, 8 * math.ceil(round(drawn, 3) / 8))


def picture_name(v):
    name = v[:-4] if v.endswith(".png") else v
    return name if name.startswith("Sprites/") else "Sprites/" + name


class Use:
    """One object showing a picture in one layout variant."""

    def __init__(self, path, variant, box, stretch, screen):
        self.path = path          # object names from its root, joined by "/"
        self.variant = variant    # layout variant name (None: the scene has none)
        self.box = box            # (w, h) drawn, in world units
        self.stretch = stretch    # stretched to the box
        self.screen = screen      # the box is the screen's (fill or cover of the world)


class Area:
    """A rectangle children are placed in: its size (w, h, before scales), the
    product of its own and its parents' scales (kx, ky), and whether it is the
    screen's."""

    def __init__(self, w, h, kx, ky, screen):
        self.w, self.h, self.kx, self.ky, self.screen = w, h, kx, ky, screen


class Drawn:
    """Where every picture of `scene` is drawn.  `pictures` maps a picture
    name to its uses; `objects` maps every object path (template copies under
    the template's name) to the boxes it is drawn at, with or without a picture."""

    def __init__(self, scene, swaps=None, runtime_scales=None, template_parents=None):
        self.swaps = SWAPS if swaps is None else swaps
        self.runtime_scales = RUNTIME_SCALES if runtime_scales is None else runtime_scales
        template_parents = TEMPLATE_PARENTS if template_parents is None else template_parents
        self.pictures = {}
        self.objects = {}
        layouts = scene.get("layouts") or []
        variants = [(v.get("name"), v.get("frame", [1920, 1080])) for v in layouts] or \
            [(None, scene.get("reference", [1920, 1080]))]
        templates = {t.get("name"): t for t in scene.get("templates", [])}
        button = templates.get(BUTTON_TEMPLATE, {}).get("children") or [{}]
        self.button_path = BUTTON_TEMPLATE + "/" + button[0].get("name", "")
        for variant, frame in variants:
            world = Area(frame[0], frame[1], 1.0, 1.0, True)
            placed = {}
            for o in scene.get("objects", []):
                self._walk(o, variant, world, world, o.get("name", ""), 1.0, placed)
            for name, parent in template_parents.items():
                if name in templates and parent in placed:
                    self._walk(templates[name], variant, world, placed[parent], name, 1.0, placed)

    def _walk(self, o, variant, world, parent, path, grow, placed):
        rule = {k: o[k] for k in PLACEMENT_KEYS if k in o}
        rule.update({k: v for k, v in (o.get("layout") or {}).get(variant, {}).items() if k in PLACEMENT_KEYS})
        # What fill and cover refer to: the parent's rectangle, or where it
        # has none, the world's seen in the parent's units.
        if parent.w > 0 and parent.h > 0:
            aw, ah, ascreen = parent.w, parent.h, parent.screen
        else:
            aw, ah, ascreen = world.w / parent.kx, world.h / parent.ky, True
        w, h = (rule.get("size") or [0, 0])[:2]
        screen = False
        if rule.get("fill"):
            w, h, screen = aw, ah, ascreen
        if rule.get("cover") and w > 0 and h > 0:
            k = max(aw / w, ah / h)
            w, h, screen = w * k, h * k, ascreen
        sx, sy = (rule.get("scale") or [1, 1])[:2]
        anim = o.get("anim") or {}
        if anim.get("style") == "pulse" and anim.get("enabled", True):
            grow *= PULSE
        grow *= self.runtime_scales.get(o.get("name"), 1.0)
        me = Area(w, h, parent.kx * (abs(sx) or 1.0), parent.ky * (abs(sy) or 1.0), screen)
        placed.setdefault(o.get("name"), me)
        box = (w * me.kx * grow, h * me.ky * grow)
        self.objects.setdefault(path, []).append(box)
        image = o.get("image")
        if isinstance(image, dict):
            names = [image["picture"]] if image.get("picture") else []
            names += [n for n in self.swaps.get(o.get("name"), []) if n not in names]
            for n in names:
                use = Use(path, variant, box, bool(image.get("stretch")), screen)
                self.pictures.setdefault(picture_name(n), []).append(use)
        for c in o.get("children", []):
            self._walk(c, variant, world, me, path + "/" + c.get("name", ""), grow, placed)

    def kept(self, name):
        """True if some use stretches `name` or gives it the screen's size."""
        return any(u.stretch or u.screen for u in self.pictures.get(name, []))

    def side(self, name, w=1.0, h=1.0):
        """The largest longer side (world units) a w x h picture `name` is
        drawn at, or None if the scene does not place it or it is kept."""
        uses = self.pictures.get(name)
        if not uses or self.kept(name):
            return None
        return max(fitted_side(u.box, w, h) for u in uses)

    def object_side(self, path, w=1.0, h=1.0):
        """The largest longer side a w x h picture is drawn at on object
        `path`, or None if there is no such object."""
        boxes = self.objects.get(path)
        return max(fitted_side(b, w, h) for b in boxes) if boxes else None

    def button_side(self, w=1.0, h=1.0):
        """The largest side a catalogue button picture is drawn at: on the
        button template's first child, in the layout that draws it largest."""
        return self.object_side(self.button_path, w, h)
