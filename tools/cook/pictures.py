"""Pictures: drawings rendered from SVG, photographs, buttons, composites,
illustrations and cut-outs on backdrops; and the description texts.
"""

import os

import manifest
import sources
from jobs import ART, Job, run, source_bytes, source_file


# ---------------------------------------------------------------- pictures

def svg_cmd(src, dst, w=None, h=None):
    cmd = ["rsvg-convert"]
    if w:
        cmd += ["-w", str(w), "-h", str(h or w), "-a"]
    return cmd + [src, "-o", dst]


def svg_size(src):
    """An SVG's own width and height (its width and height attributes, else
    its viewBox), or None."""
    import re
    with open(src, encoding="utf-8", errors="replace") as f:
        head = f.read(4096)
    m = re.search(r"<svg\b[^>]*>", head)
    if not m:
        return None
    tag = m.group(0)
    w = re.search(r'\swidth="([0-9.]+)(px)?"', tag)
    h = re.search(r'\sheight="([0-9.]+)(px)?"', tag)
    if w and h:
        return float(w.group(1)), float(h.group(1))
    box = re.search(r'viewBox="\s*[-0-9.]+[\s,]+[-0-9.]+[\s,]+([0-9.]+)[\s,]+([0-9.]+)\s*"', tag)
    return (float(box.group(1)), float(box.group(2))) if box else None


def job_svg(out, src, side=None, height=None):
    def build(tmp, _d):
        run(svg_cmd(src, tmp, side, height))
    return Job(out, ["svg", side, height], build, [src], [src])


def job_background(out, src):
    """A catalogue page's background, rendered from its SVG at
    manifest.BACKGROUND_SIZE (the drawing's own proportions, 16:9)."""
    w, h = manifest.BACKGROUND_SIZE
    return job_svg(out, src, w, h)


def photo_size(ref):
    """Width and height of a photograph source."""
    import io
    from PIL import Image
    with Image.open(io.BytesIO(source_bytes(ref))) as im:
        return im.size


def card_scale(size):
    """Scale for a card photograph (manifest.card_photo_scale)."""
    return manifest.card_photo_scale(size)


def in_srgb(im):
    """`im` with its pixels in sRGB, as the game draws every picture, and no
    colour profile of its own: a photograph that carries one (often a
    camera's or an old sRGB variant that libpng warns about) is converted
    through it."""
    import io
    from PIL import ImageCms
    icc = im.info.get("icc_profile")
    if icc:
        src = ImageCms.ImageCmsProfile(io.BytesIO(icc))
        im = ImageCms.profileToProfile(im, src, ImageCms.createProfile("sRGB"), outputMode=im.mode)
    im.info.pop("icc_profile", None)
    return im


def job_photo(out, ref):
    """A photograph for the card and the quizzes, scaled by
    manifest.card_photo_scale (never enlarged), proportions kept."""
    def build(tmp, d):
        from PIL import Image
        im = Image.open(source_file(ref, d))
        im = in_srgb(im.convert("RGBA" if im.mode in ("RGBA", "LA", "P") else "RGB"))
        scale = card_scale(im.size)
        size = (max(1, round(im.width * scale)), max(1, round(im.height * scale)))
        if size != im.size:
            im = im.resize(size, Image.LANCZOS)
        im.save(tmp, "PNG", optimize=True)
    return Job(out, ["photo", ref, manifest.CARD_SIDE, manifest.CARD_BOX, manifest.CARD_PHOTO_UPSCALE, "srgb"], build, [sources.input_file(ref)], [ref])


def tint(im, hue=None, shift=0.0, sat=1.0, gamma=1.0, dark=0.0):
    """Recolours an RGBA picture in HSV: the hue set to `hue` degrees or
    turned by `shift`, value darkened where saturated (`dark`) and raised to
    `gamma`, saturation scaled by `sat`; transparency kept."""
    import numpy as np
    from PIL import Image
    alpha = im.getchannel("A")
    hsv = np.asarray(im.convert("RGB").convert("HSV")).astype(np.float64) / 255.0
    h, s, v = hsv[..., 0], hsv[..., 1], hsv[..., 2]
    h = (np.full_like(h, hue / 360.0) if hue is not None else h + shift / 360.0) % 1.0
    v = np.clip((v * (1 - dark * s) ** 2) ** gamma, 0, 1)
    s = np.clip(s * sat, 0, 1)
    out = Image.fromarray((np.stack([h, s, v], -1) * 255).round().astype(np.uint8), "HSV").convert("RGBA")
    out.putalpha(alpha)
    return out


def job_button(out, src, side, colours=None, mirror=False):
    """A catalogue button picture: the icon at `side`, recoloured by
    `colours` (tint's arguments) and facing the other way with `mirror`, for
    an animal without an emoji of its own or one whose emoji looks like
    another animal's."""
    def build(tmp, d):
        if not colours and not mirror:
            run(svg_cmd(src, tmp, side))
            return
        from PIL import Image, ImageOps
        raw = os.path.join(d, "icon.png")
        run(svg_cmd(src, raw, side))
        im = Image.open(raw).convert("RGBA")
        if colours:
            im = tint(im, **colours)
        if mirror:
            im = ImageOps.mirror(im)
        im.save(tmp, "PNG", optimize=True)
    return Job(out, ["button", side, colours] + (["mirror"] if mirror else []), build, [src], [src])


def job_composite(out, base, layers, size=None):
    """Renders `base` (SVG, natural size or `size`) and pastes SVG layers
    given as (svg path, side, x, y, opacity)."""
    def build(tmp, d):
        from PIL import Image
        b = os.path.join(d, "base.png")
        run(svg_cmd(base, b, *(size or (None, None))))
        im = Image.open(b).convert("RGBA")
        for i, (src, side, x, y, opacity) in enumerate(layers):
            f = os.path.join(d, "layer%d.png" % i)
            run(svg_cmd(src, f, side))
            lay = Image.open(f).convert("RGBA")
            if opacity < 1:
                lay.putalpha(lay.getchannel("A").point(lambda a: int(a * opacity)))
            canvas = Image.new("RGBA", im.size, (0, 0, 0, 0))
            canvas.paste(lay, (x, y))
            im = Image.alpha_composite(im, canvas)
        im.save(tmp, "PNG", optimize=True)
    srcs = [base] + [l[0] for l in layers]
    return Job(out, ["composite", size, [l[1:] for l in layers]], build, srcs, srcs)


def backdrop_svg(name):
    return os.path.join(ART, "backdrop_%s.svg" % name)


# Where an illustration stands on its backdrop (ILLUSTRATION_SIZE): a square
# of this side, centred, its foot on the hill.
ILLUSTRATION_SIDE = 640
ILLUSTRATION_TOP = 110


def job_illustration(out, backdrop, src, colours=None):
    """A card picture drawn from SVG: the animal `src` (recoloured by
    `colours`, tint's arguments) rendered at the size it is drawn, on the
    game's backdrop, at manifest.ILLUSTRATION_SIZE."""
    w, h = manifest.ILLUSTRATION_SIZE

    def build(tmp, d):
        from PIL import Image
        b = os.path.join(d, "backdrop.png")
        run(svg_cmd(backdrop, b, w, h))
        f = os.path.join(d, "animal.png")
        run(svg_cmd(src, f, ILLUSTRATION_SIDE))
        animal = Image.open(f).convert("RGBA")
        if colours:
            animal = tint(animal, **colours)
        im = Image.open(b).convert("RGBA")
        x = (w - animal.width) // 2
        y = ILLUSTRATION_TOP + (ILLUSTRATION_SIDE - animal.height) // 2
        im.alpha_composite(animal, (x, y))
        im.convert("RGB").save(tmp, "PNG", optimize=True)
    return Job(out, ["illustration", manifest.ILLUSTRATION_SIZE, ILLUSTRATION_SIDE, ILLUSTRATION_TOP, colours],
               build, [backdrop, src], [backdrop, src])


def job_cutout(out, backdrop, ref):
    """A card picture of a small cut-out photograph: enlarged at most
    MAX_UPSCALE times, standing on the game's backdrop at
    manifest.ILLUSTRATION_SIZE."""
    w, h = manifest.ILLUSTRATION_SIZE
    scale = manifest.MAX_UPSCALE

    def build(tmp, d):
        from PIL import Image
        b = os.path.join(d, "backdrop.png")
        run(svg_cmd(backdrop, b, w, h))
        cut = in_srgb(Image.open(source_file(ref, d)).convert("RGBA"))
        cut = cut.resize((round(cut.width * scale), round(cut.height * scale)), Image.LANCZOS)
        im = Image.open(b).convert("RGBA")
        im.alpha_composite(cut, ((w - cut.width) // 2, ILLUSTRATION_TOP + ILLUSTRATION_SIDE - cut.height))
        im.convert("RGB").save(tmp, "PNG", optimize=True)
    job = Job(out, ["cutout", ref, manifest.ILLUSTRATION_SIZE, scale], build,
              [backdrop, sources.input_file(ref)], [backdrop, ref])
    job.notes[ref] = "x%.2f" % scale
    return job


# ---------------------------------------------------------------- texts

read_stamp_text = sources.read_stamp_text


def job_text(out, lang, src=None, about=None):
    """One language's description: from a Tux Paint description file or
    written for this game."""
    def build(tmp, _d):
        text = read_stamp_text(src)[lang] if src else about
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text + "\n")
    return Job(out, ["text", lang, about], build, [src] if src else [], [src] if src else [])
