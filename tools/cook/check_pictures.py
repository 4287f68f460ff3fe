"""Card pictures: no picture drawn at more than 1.5 times its pixels (or a
photograph's), and no animal's two pictures the same or mirrored.
"""

import os
import re

import manifest
from check_files import CREDIT_LINE, png_size

# ---------------------------------------------------------------- card pictures

CREDIT_OUTPUT = re.compile(r"^(.+?)(?: \((.+)\))?$")
CREDIT_SCALE = re.compile(r"^x([0-9.]+)$")


def credit_sources(text):
    """Output file -> every source CREDITS gives it, as (package heading,
    source, (w, h) or None, the scale it was placed at or None)."""
    found, section = {}, ""
    for line in text.splitlines():
        if line.startswith("== "):
            section = line[3:].strip()
            continue
        m = CREDIT_LINE.match(line)
        if not m:
            continue
        src, w, h, outs = m.groups()
        size = (int(w), int(h)) if w else None
        for out in outs.split(", "):
            name, note = CREDIT_OUTPUT.match(out.strip()).groups()
            scale = CREDIT_SCALE.match(note or "")
            found.setdefault(name, []).append((section, src, size, float(scale.group(1)) if scale else None))
    return found


RASTER = (".png", ".webp", ".jpg")


def picture_problems(pack, cat, sources, box=manifest.CARD_BOX):
    """The card pictures (variants 1 and 2: the card, the information panel
    and the quizzes) drawn fitted in a box of `box` (w, h) px: none is drawn larger
    than MAX_UPSCALE times its own pixels, nor than that times the pixels of
    a photograph it is made of (CREDITS gives the source's size, and for a
    cut-out set on a backdrop the scale it was placed at); a photograph
    keeps its source's proportions."""
    problems = []
    most = manifest.MAX_UPSCALE + 0.01
    for e in cat:
        for pic in manifest.animal_pictures(e)[1:]:
            out = pic + ".png"
            srcs = sources.get(out)
            if not srcs:
                problems.append("CREDITS: no source for %s" % out)
                continue
            got = png_size(os.path.join(pack, out))
            if not got:
                continue
            w, h = got
            fit = min(box[0] / w, box[1] / h)
            where = "%dx%d px box" % box
            if fit > most:
                problems.append("picture %s: %dx%d is drawn %.2f times its size in a %s" % (pic, w, h, fit, where))
            photos = [x for x in srcs if x[1].endswith(RASTER)]
            for _, src, size, placed in photos:
                if not size:
                    problems.append("CREDITS: %s comes from %s, a picture of unknown size" % (out, src))
                    continue
                sw, sh = size
                if placed is None:
                    if len(srcs) > 1:
                        problems.append("CREDITS: %s is made of %s and more, without the scale it was placed at"
                                        % (out, src))
                        continue
                    if abs(w * sh - h * sw) > max(sw, sh):   # more than a pixel of rounding
                        problems.append("picture %s: %dx%d does not keep the proportions of its source %dx%d"
                                        % (pic, w, h, sw, sh))
                    placed = max(w / sw, h / sh)
                if fit * placed > most:
                    problems.append("picture %s: its source %s (%dx%d) is drawn %.2f times its size in a %s"
                                    % (pic, src, sw, sh, fit * placed, where))
    return problems


def mirrored_problems(pack, cat):
    """An animal's two card pictures must differ: neither the same picture
    nor one the other flipped left to right (compared small and grey, so
    that another size or encoding of one picture still counts as it)."""
    from PIL import Image, ImageOps
    problems = []
    for e in cat:
        pics = manifest.animal_pictures(e)[1:]
        try:
            a, b = (Image.open(os.path.join(pack, p + ".png")).convert("L").resize((64, 48), Image.BILINEAR)
                    for p in pics)
        except (OSError, ValueError):
            continue   # a missing or broken picture is reported on its own

        def differ(x, y):
            return sum(abs(p - q) for p, q in zip(x.getdata(), y.getdata())) / (64 * 48)
        if differ(a, b) < MIRROR_DIFFERENCE:
            problems.append("picture %s: the same picture as %s" % (pics[1], pics[0]))
        elif differ(ImageOps.mirror(a), b) < MIRROR_DIFFERENCE:
            problems.append("picture %s: the mirror image of %s" % (pics[1], pics[0]))
    return problems


# Mean difference of grey levels (0-255) under which two small copies are one picture.
MIRROR_DIFFERENCE = 6
