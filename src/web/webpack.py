"""The web's versions of the cooked pack's files, made for a phone's line (the desktop keeps the
cooked files as they are):

- a card photograph (Sprites/NAMEn.png) with no see-through pixel becomes a JPEG (quality 82);
  one cut out on transparency becomes a 256-colour PNG, which keeps its edges;
- a catalogue page's background (Sprites/ui/bgN.png, cooked at 1920x1080) is made
  BACKGROUND_SIZE (1280x720): a quarter of the bytes a phone decodes and holds as a texture;
- a clip is encoded again as Ogg Vorbis at quality 2, at 22050 Hz where it has next to nothing
  above 10.5 kHz (the spoken names and prompts, most recordings), else at its own rate; the
  smaller of that and the cooked file is kept;
- the fonts keep only the characters of the game's texts (with whatever their shaping needs);
- the module, its script and the boot bundle get a Brotli copy (NAME.br) for the server;
- the icon is drawn at 192 and 512 px, and as a maskable icon with its picture inside the safe
  zone on the icon's own background.

Each result is kept under the work folder with the source's size and time and the recipe, so a
run with nothing changed redoes nothing.
"""
import concurrent.futures
import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import tempfile

RECIPE = "web-1"
ICONS = "icons-2"  # how the icons are made (a change makes them again)

# What the site's copy of the pack's CREDITS adds: how its files differ from the cooked ones.
CREDITS_NOTE = """
== The web site's pack (src/web/webpack.py)
  The same files, made smaller for the web: card photographs without transparency as JPEG
  (quality 82), cut-out ones as 256-colour PNG; page backgrounds at 1280x720; clips encoded again as Ogg Vorbis (quality 2,
  at 22050 Hz where they have next to nothing above 10.5 kHz); the Noto fonts (SIL Open Font
  License 1.1) cut down to the characters of the game's texts.
"""
JPEG_QUALITY = 82
VORBIS_QUALITY = "2"
NARROW_RATE = 22050
NARROW_CUTOFF = 10500  # Hz
NARROW_SHARE = 1e-4    # of the clip's energy above the cut-off
CARD_PICTURE = re.compile(r"^Sprites/[^/]*\d\.png$")
BACKGROUND = re.compile(r"^Sprites/ui/bg\d\.png$")
BACKGROUND_SIZE = (1280, 720)


def _stamp(src):
    st = os.stat(src)
    return [st.st_size, st.st_mtime_ns, RECIPE]


def _photo(src):
    """The web file of a card photograph: (suffix, bytes)."""
    from PIL import Image
    im = Image.open(src)
    im.load()
    opaque = im.mode == "RGB" or (im.mode == "RGBA" and im.getchannel("A").getextrema()[0] == 255)
    buf = io.BytesIO()
    if opaque:
        im.convert("RGB").save(buf, "JPEG", quality=JPEG_QUALITY, optimize=True, subsampling="4:2:0")
        return ".jpg", buf.getvalue()
    q = im.convert("RGBA").quantize(256, method=Image.Quantize.FASTOCTREE,
                                    dither=Image.Dither.FLOYDSTEINBERG)
    q.save(buf, "PNG", optimize=True)
    data = buf.getvalue()
    with open(src, "rb") as f:
        orig = f.read()
    return ".png", data if len(data) < len(orig) else orig


def _background(src):
    """The web file of a page background: at most BACKGROUND_SIZE, proportions kept."""
    from PIL import Image
    im = Image.open(src)
    im.load()
    if im.width <= BACKGROUND_SIZE[0] and im.height <= BACKGROUND_SIZE[1]:
        with open(src, "rb") as f:
            return ".png", f.read()
    k = min(BACKGROUND_SIZE[0] / im.width, BACKGROUND_SIZE[1] / im.height)
    im = im.resize((round(im.width * k), round(im.height * k)), Image.LANCZOS)
    buf = io.BytesIO()
    im.save(buf, "PNG", optimize=True)
    return ".png", buf.getvalue()


def _narrowband(src):
    import numpy as np
    raw = subprocess.run(["sox", src, "-t", "f32", "-c", "1", "-"], check=True,
                         capture_output=True).stdout
    rate = int(subprocess.run(["soxi", "-r", src], check=True, capture_output=True).stdout)
    x = np.frombuffer(raw, dtype=np.float32)
    if rate <= NARROW_RATE or len(x) == 0:
        return False
    power = np.abs(np.fft.rfft(x)) ** 2
    freq = np.fft.rfftfreq(len(x), 1.0 / rate)
    return power[freq > NARROW_CUTOFF].sum() <= NARROW_SHARE * max(power.sum(), 1e-12)


def _clip(src):
    """The web file of an Ogg Vorbis clip: (suffix, bytes)."""
    rate = ["-r", str(NARROW_RATE)] if _narrowband(src) else []
    with tempfile.TemporaryDirectory() as tmp:
        dst = os.path.join(tmp, "clip.ogg")
        subprocess.run(["sox", "-R", src] + rate + ["-C", VORBIS_QUALITY, dst], check=True,
                       capture_output=True)
        with open(dst, "rb") as f:
            data = f.read()
    with open(src, "rb") as f:
        orig = f.read()
    return ".ogg", data if len(data) < len(orig) else orig


def _recipe(rel):
    if CARD_PICTURE.match(rel):
        return _photo
    if BACKGROUND.match(rel):
        return _background
    if rel.startswith("Music/") and rel.endswith(".ogg"):
        return _clip
    return None


def _make(assets, rel, work, stamps):
    """(web path, file to serve) of pack file `rel`."""
    src = os.path.join(assets, rel)
    recipe = _recipe(rel)
    if not recipe:
        return rel, src
    key = stamps.get(rel)
    if key and key[0] == _stamp(src) and os.path.exists(os.path.join(work, key[1])):
        return key[1], os.path.join(work, key[1])
    suffix, data = recipe(src)
    web_rel = os.path.splitext(rel)[0] + suffix
    dst = os.path.join(work, web_rel)
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    with open(dst, "wb") as f:
        f.write(data)
    stamps[rel] = [_stamp(src), web_rel]
    return web_rel, dst


def make_all(assets, files, work, jobs=4):
    """{rel: (web rel, path of the web file)} for the pack files `files`."""
    work = os.path.join(work, "pack")
    os.makedirs(work, exist_ok=True)
    stamp_file = os.path.join(work, "stamps.json")
    try:
        with open(stamp_file) as f:
            stamps = json.load(f)
    except (OSError, ValueError):
        stamps = {}
    with concurrent.futures.ThreadPoolExecutor(max(1, jobs)) as ex:
        made = dict(zip(files, ex.map(lambda r: _make(assets, r, work, stamps), files)))
    with open(stamp_file, "w") as f:
        json.dump(stamps, f)
    return made


TEXT_FILES = re.compile(r"\.(json|txt|cpp|h)$")


def game_characters(dirs):
    """Every character of the game's texts: its data, the pack's texts and catalogue, and the
    texts in its sources, with printable ASCII and Latin-1 always."""
    chars = set(chr(c) for c in range(0x20, 0x7F)) | set(chr(c) for c in range(0xA0, 0x100))
    for top in dirs:
        for dirpath, _, names in os.walk(top):
            for n in names:
                path = os.path.join(dirpath, n)
                if not (TEXT_FILES.search(n) or dirpath.endswith(os.sep + "texts")):
                    continue
                try:
                    with open(path, encoding="utf-8") as f:
                        chars |= set(f.read())
                except (UnicodeDecodeError, OSError):
                    continue
    return "".join(sorted(c for c in chars if ord(c) >= 0x20))


def subset_font(font, chars, work):
    """A copy of `font` with only `chars` (and the glyphs their shaping reaches)."""
    key = hashlib.sha256((RECIPE + font + str(os.stat(font).st_mtime_ns) + chars).encode()).hexdigest()[:16]
    out = os.path.join(work, "fonts", "%s-%s.ttf" % (os.path.splitext(os.path.basename(font))[0], key))
    if os.path.exists(out):
        return out
    os.makedirs(os.path.dirname(out), exist_ok=True)
    from fontTools import subset
    opts = subset.Options()
    opts.layout_features = ["*"]
    opts.hinting = False
    opts.notdef_outline = True
    opts.name_IDs = ["*"]
    f = subset.load_font(font, opts)
    sub = subset.Subsetter(opts)
    sub.populate(text=chars)
    sub.subset(f)
    tmp = out + ".tmp"
    subset.save_font(f, tmp, opts)
    os.replace(tmp, out)
    return out


def brotli_copy(path, work):
    """NAME.br beside `path`: its contents as Brotli at quality 11 (made once per contents)."""
    try:
        import brotli
    except ImportError:
        return
    with open(path, "rb") as f:
        data = f.read()
    key = hashlib.sha256(data).hexdigest()[:16]
    cache = os.path.join(work, "brotli", "%s-%s.br" % (os.path.basename(path), key))
    if not os.path.exists(cache):
        os.makedirs(os.path.dirname(cache), exist_ok=True)
        with open(cache + ".tmp", "wb") as f:
            f.write(brotli.compress(data, quality=11))
        os.replace(cache + ".tmp", cache)
    shutil.copyfile(cache, path + ".br")


def _svg_png(svg_text, side, out):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg_text)
        name = f.name
    try:
        subprocess.run(["rsvg-convert", "-w", str(side), "-h", str(side), "-o", out, name],
                       check=True)
    finally:
        os.remove(name)


def maskable_svg(text):
    """The icon `text` (an SVG of 256 units a side: a rounded square of sky, a ground path, the
    animal over them) as a maskable icon, which a launcher cuts to its own shape (a circle, a
    rounded square) anywhere outside the middle 80 %: the sky fills the whole square, the ground
    runs out to its sides and bottom, and the rest of the picture sits within the middle 80 %."""
    inner = re.sub(r"^<svg[^>]*>|</svg>\s*$", "", text.strip())
    shapes = re.findall(r"<(?:rect|path|ellipse|circle)\b[^>]*/>", inner)
    sky = re.search(r'fill="(#[0-9a-fA-F]{6})"', shapes[0]).group(1) if shapes else "#ffffff"
    rest = shapes[1:]
    ground = ""
    if rest and rest[0].startswith("<path"):
        # The ground's top edge (its first curve, from side to side) scaled as the rest is, then
        # carried to the square's edges.
        curve = re.search(r'd="M\s*[\d.]+\s+([\d.]+)\s+Q\s*([\d.]+)\s+([\d.]+)\s+[\d.]+\s+([\d.]+)', rest[0])
        fill = re.search(r'fill="(#[0-9a-fA-F]{6})"', rest[0])
        if curve and fill:
            y = lambda v: 25.6 + 0.8 * float(v)
            left, cx, cy, right = curve.group(1), curve.group(2), curve.group(3), curve.group(4)
            ground = ('<path d="M0 %.1f Q%.1f %.1f 256 %.1f V256 H0 Z" fill="%s"/>'
                      % (y(left), 25.6 + 0.8 * float(cx), y(cy), y(right), fill.group(1)))
            rest = rest[1:]
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256">'
            '<rect width="256" height="256" fill="%s"/>%s'
            '<g transform="translate(25.6 25.6) scale(0.8)">%s</g></svg>' % (sky, ground, "".join(rest)))


def icons(svg, out, work):
    """icon-192.png, icon-512.png and icon-maskable-512.png of the game's icon `svg` in `out`."""
    with open(svg, encoding="utf-8") as f:
        text = f.read()
    key = hashlib.sha256((RECIPE + ICONS + text).encode()).hexdigest()[:16]
    cache = os.path.join(work, "icons", key)
    if not os.path.isdir(cache):
        os.makedirs(cache + ".tmp", exist_ok=True)
        for side in (192, 512):
            _svg_png(text, side, os.path.join(cache + ".tmp", "icon-%d.png" % side))
        _svg_png(maskable_svg(text), 512, os.path.join(cache + ".tmp", "icon-maskable-512.png"))
        os.replace(cache + ".tmp", cache)
    for n in os.listdir(cache):
        shutil.copyfile(os.path.join(cache, n), os.path.join(out, n))
