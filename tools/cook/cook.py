#!/usr/bin/python3
"""Cooks the game's asset pack: pictures, clips and texts named by the
catalogue (data/music.json) and by manifest.py.  Called by cook.sh.

Every output is a job with a recipe (the exact commands) and input files.
A job runs only when its output is missing or the hash of its recipe and
inputs differs from the stamp saved by the last run, so a run with nothing
changed only hashes inputs.  Jobs run in parallel.  sox runs with -R
(repeatable random numbers) so the same inputs give the same bytes.
"""

import argparse
import array
import hashlib
import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import wave
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import clips  # noqa: E402
import drawn  # noqa: E402
import loudness  # noqa: E402
import manifest  # noqa: E402
import rcc  # noqa: E402
import sources  # noqa: E402

# Bump when a build function changes in a way its recipe text does not show.
RECIPE_VERSION = 7
ART = os.path.join(HERE, "art")
SOX = ["sox", "-R", "-V1"]
RATE = "44100"

# Speech: a little slower than espeak-ng's 175 words/min, higher pitch.
SPEAK_SPEED = 140
SPEAK_PITCH = 70

# Interface icons are cooked at the side the scene draws them at (drawn.py),
# rounded up to a multiple of 8 px, and never larger than this.
UI_SIDE = 256

# Clip shaping shared by recordings and speech: drop leading and trailing
# silence, keep at most 5.5 s, soft edges, peak at -1 dB, a short tail.
TRIM_HEAD = ["silence", "1", "0.02", "-45d"]
TRIM_TAIL = ["reverse", "silence", "1", "0.02", "-45d", "fade", "h", "0.08", "reverse", "fade", "h", "0.01"]
FINISH = ["norm", "-1", "pad", "0.02", "0.06"]

# The CREDITS source of a clip espeak-ng spoke, followed by its voice.
SPEECH = "espeak-ng voice "

# Loudness normalisation: peaks above this (dBFS, before Ogg encoding) are
# held down by a fast compressor so that a clip can reach the target loudness.
PEAK_CEILING = -1.5


class Job:
    def __init__(self, out, recipe, build, inputs=(), credits=()):
        self.out = out            # path inside the pack
        self.recipe = recipe      # json-able: what the build does
        self.build = build        # build(tmp_path, tmp_dir)
        self.inputs = list(inputs)
        self.credits = list(credits)  # source files to list in CREDITS


def run(cmd):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if p.returncode != 0:
        raise RuntimeError("command failed (%d): %s\n%s" % (
            p.returncode, " ".join(cmd), p.stderr.decode("utf-8", "replace")))
    return p.stdout.decode("utf-8", "replace")


# ---------------------------------------------------------------- sources

_rcc = {}
_rcc_lock = threading.Lock()


def source_file(ref, d):
    """A real file holding source `ref`: a Tux Paint stamp file as installed,
    or a gcompris resource member unpacked into folder `d`."""
    if not sources.is_gcompris(ref):
        return sources.STAMPS + ref
    path, member = sources.gcompris_member(ref)
    with _rcc_lock:
        if path not in _rcc:
            _rcc[path] = rcc.Rcc(path)
        r = _rcc[path]
    out = os.path.join(d, "src-" + os.path.basename(member))
    with open(out, "wb") as f:
        f.write(r.read(member))
    return out


def source_bytes(ref):
    if not sources.is_gcompris(ref):
        with open(sources.STAMPS + ref, "rb") as f:
            return f.read()
    path, member = sources.gcompris_member(ref)
    with _rcc_lock:
        if path not in _rcc:
            _rcc[path] = rcc.Rcc(path)
        r = _rcc[path]
    return r.read(member)


def limit(x, ceiling, rate):
    """Look-ahead peak limiter: the gain at each sample is the least that any
    sample within 10 ms needs to stay under `ceiling` (linear), smoothed by a
    10 ms moving average, which never lets a peak through."""
    import numpy as np
    from numpy.lib.stride_tricks import sliding_window_view
    n = int(0.01 * rate)
    need = np.minimum(1.0, ceiling / np.maximum(np.abs(x), 1e-12))
    if need.min() >= 1.0:
        return x
    held = sliding_window_view(np.pad(need, n, constant_values=1.0), 2 * n + 1).min(axis=1)
    c = np.concatenate([[0.0], np.cumsum(np.pad(held, n, mode="edge"))])
    gain = (c[2 * n + 1:] - c[:-2 * n - 1]) / (2 * n + 1)
    return x * np.minimum(gain, need)


def read_pcm(path):
    import numpy as np
    p = subprocess.run(SOX + [path, "-t", "f32", "-c", "1", "-r", RATE, "-"], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, check=True)
    return np.frombuffer(p.stdout, dtype="<f4").astype("float64")


def write_pcm(x, path):
    subprocess.run(SOX + ["-t", "f32", "-c", "1", "-r", RATE, "-", "-b", "24", path],
                   input=x.astype("<f4").tobytes(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)


def normalise(wav, dst, d):
    """Encodes `wav` into `dst` at the target loudness.  Where the gain would
    push peaks past the ceiling, the look-ahead limiter holds them there and
    the gain is corrected for the loudness it took away.  Vorbis can round a
    peak up a little: then the ceiling is lowered by that much and the clip
    made again."""
    level = loudness.lufs(wav)
    if level == -math.inf:
        raise RuntimeError("the clip is silent")
    x = read_pcm(wav)
    shaped = os.path.join(d, "normalised.wav")
    ceiling = PEAK_CEILING
    gain = manifest.TARGET_LUFS - level
    for _ in range(4):
        for _ in range(6):
            write_pcm(limit(x * 10 ** (gain / 20), 10 ** (ceiling / 20), int(RATE)), shaped)
            got = loudness.lufs(shaped)
            if abs(got - manifest.TARGET_LUFS) <= 0.15:
                break
            gain += manifest.TARGET_LUFS - got
        run(SOX + [shaped, "-C", "5", dst])
        over = loudness.peak_db(dst) - (manifest.PEAK_MAX_DB - 0.3)
        miss = manifest.TARGET_LUFS - loudness.lufs(dst)
        if over <= 0 and abs(miss) <= 0.5:
            return
        if over > 0:
            ceiling -= over + 0.3
        else:
            gain += miss
    raise RuntimeError("cannot reach %.0f LUFS without clipping" % manifest.TARGET_LUFS)


def clip_job(out, recipe, shape, inputs=(), credits=()):
    """A clip job: `shape(wav, d)` makes the clip, which is then normalised."""
    def build(tmp, d):
        wav = os.path.join(d, "shaped.wav")
        shape(wav, d)
        normalise(wav, tmp, d)
    return Job(out, ["clip", manifest.TARGET_LUFS, PEAK_CEILING, recipe], build, inputs, credits)


# ---------------------------------------------------------------- sounds

def job_recording(out, ref, extra):
    """A recording, trimmed and normalised; `extra` is the treatment that
    makes a second variant (a shorter cut, a pitch change)."""
    cut = extra.get("cut", 5.5)
    fx = (["remix", "-", "rate", RATE] + TRIM_HEAD + ["trim", "0", "%.2f" % cut]
          + TRIM_TAIL + extra.get("fx", []) + FINISH)

    def shape(wav, d):
        src = source_file(ref, d)
        # Some stamps ship a silent placeholder instead of a recording.
        if loudness.peak_db(src) < -34:
            raise RuntimeError("%s is silent; choose another animal or recording" % ref)
        run(SOX + [src, "-c", "1", wav] + fx)
    return clip_job(out, ["rec", ref, fx], shape, [sources.input_file(ref)], [ref])


def speech_fx():
    return ["rate", RATE] + TRIM_HEAD + TRIM_TAIL + FINISH


def spoken_text(lang, text):
    """`text` as the espeak-ng voice of `lang` should read it: Filipino
    respelled for the Indonesian voice."""
    if lang != "fi":
        return text
    import re
    return re.sub(r"\b\w+\b", lambda m: manifest.FILIPINO_RESPELLING.get(m.group(0).lower(), m.group(0)), text)


def job_speech(out, lang, text, speed=SPEAK_SPEED, pitch=SPEAK_PITCH):
    """Words spoken by espeak-ng, for a clip no person's recording exists for."""
    voice = manifest.ESPEAK_VOICE[lang]
    cmd = ["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch)]
    fx = speech_fx()
    said = spoken_text(lang, text)

    def shape(wav, d):
        raw = os.path.join(d, "speech.wav")
        run(cmd + ["-w", raw, said])
        run(SOX + [raw, "-c", "1", wav] + fx)
    return clip_job(out, ["speak", cmd, said, fx], shape, credits=[SPEECH + voice])


def job_voice(out, ref):
    """A person's recording of words (a spoken stamp description), trimmed
    and normalised."""
    fx = ["remix", "-", "rate", RATE] + TRIM_HEAD + ["trim", "0", "5.5"] + TRIM_TAIL + FINISH

    def shape(wav, d):
        run(SOX + [source_file(ref, d), "-c", "1", wav] + fx)
    return clip_job(out, ["voice", ref, fx], shape, [sources.input_file(ref)], [ref])


def sox_parts(d, parts):
    """Render each synth part (a list of sox effect args after -n) to a wav."""
    os.makedirs(d, exist_ok=True)
    files = []
    for i, part in enumerate(parts):
        f = os.path.join(d, "part%02d.wav" % i)
        run(SOX + ["-n", "-r", RATE, "-c", "1", "-b", "16", f] + part)
        files.append(f)
    return files


def note(kind, freq, dur, fade_out, gain=0, fade_in=0.005):
    return ["synth", "%.3f" % dur, kind, str(freq),
            "fade", "h", "%.3f" % fade_in, "%.3f" % dur, "%.3f" % fade_out, "gain", str(gain)]


def seq_parts(parts, post):
    """Parts played one after another, then `post` effects."""
    def build(tmp, d):
        files = sox_parts(d, parts)
        run(SOX + files + ["-c", "1", tmp] + post)
    return build


def mix_parts(parts, post):
    """Parts played together (each may start with pad for an offset)."""
    def build(tmp, d):
        files = sox_parts(d, parts)
        if len(files) == 1:
            run(SOX + files + ["-c", "1", tmp] + post)
        else:
            run(SOX + ["-m"] + files + ["-c", "1", tmp] + post)
    return build


def applause_build(tmp, d):
    """Claps: a few sox noise bursts, scattered by a fixed-seed generator
    over 2.2 s (thick at first, thinning out), mixed and encoded by sox."""
    claps = []
    for i, (lo, hi) in enumerate([(900, 2600), (1200, 3400), (700, 2000), (1500, 4200)]):
        f = os.path.join(d, "clap%d.wav" % i)
        run(SOX + ["-n", "-r", RATE, "-c", "1", "-b", "16", f, "synth", "0.045", "whitenoise",
                   "sinc", "%d-%d" % (lo, hi), "fade", "p", "0.001", "0.045", "0.04"])
        with wave.open(f) as w:
            claps.append(array.array("h", w.readframes(w.getnframes())))
    length = int(2.2 * 44100)
    acc = [0.0] * length
    rng = random.Random(7)
    for _ in range(150):
        t = rng.random() ** 1.6 * 2.05
        gain = rng.uniform(0.25, 0.8) * (1.0 - t / 2.4)
        start = int(t * 44100)
        clap = claps[rng.randrange(len(claps))]
        for k, s in enumerate(clap):
            if start + k < length:
                acc[start + k] += s * gain
    peak = max(1.0, max(abs(x) for x in acc))
    pcm = array.array("h", (int(x * 30000 / peak) for x in acc))
    raw = os.path.join(d, "applause.wav")
    with wave.open(raw, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(pcm.tobytes())
    run(SOX + [raw, tmp, "fade", "q", "0.02", "2.2", "0.6", "norm", "-4"])


C5, D5, E5, G5, A5, C6, E6, G6, B6 = 523.25, 587.33, 659.25, 783.99, 880.0, 1046.5, 1318.5, 1568.0, 1975.5
G4 = 392.0


def effect_recipes():
    """Effect clip name -> (recipe description, build)."""
    r = {}

    def add(name, kind, parts, post):
        build = {"seq": seq_parts, "mix": mix_parts}[kind](parts, post)
        r["Music/" + name] = ([kind, parts, post], build)

    # A soft pluck, 0.21 s: plays once per button while a page fills.
    add("PLAY", "seq", [["synth", "0.21", "pluck", "660", "fade", "h", "0.002", "0.21", "0.18",
                         "lowpass", "3500"]], ["norm", "-6"])
    # Cheerful rising arpeggio.
    add("Victory", "seq", [note("pluck", f, d, 0.05) for f, d in
                           [(C5, 0.13), (E5, 0.13), (G5, 0.13), (C6, 0.45)]],
        ["lowpass", "5000", "pad", "0", "0.3", "reverb", "30", "norm", "-3"])
    # "Well done" chime: two bell tones, the second a little later.
    add("victory", "mix", [note("sine", E6, 0.9, 0.85),
                           note("sine", B6, 0.9, 0.85, gain=-8),
                           ["synth", "0.9", "sine", str(G6), "fade", "h", "0.005", "0.9", "0.85",
                            "pad", "0.16", "0", "gain", "-3"]],
        ["reverb", "20", "norm", "-4"])
    # Longer fanfare: four rising notes into a held major chord, about 2 s.
    chord = [note("triangle", f, 1.3, 0.9, gain=-4, fade_in=0.01) for f in (C5, E5, G5, C6)]
    fanfare = [note("triangle", f, 0.14, 0.04) for f in (G4, C5, E5, G5)]

    def fanfare_build(tmp, d):
        parts = sox_parts(d, fanfare)
        chord_files = sox_parts(os.path.join(d, "chord"), chord)
        chord_wav = os.path.join(d, "chord.wav")
        run(SOX + ["-m"] + chord_files + [chord_wav])
        run(SOX + parts + [chord_wav, "-c", "1", tmp, "lowpass", "5000", "pad", "0", "0.15", "reverb", "25", "norm", "-3"])
    r["Music/pobeda"] = (["fanfare", fanfare, chord, "lowpass 5000, pad 0.15, reverb 25, norm -3"], fanfare_build)
    r["Music/aplodis"] = (["applause", 7], applause_build)
    # Soft "wrong": a low falling blip.
    add("close", "seq", [["synth", "0.3", "sine", "240-150", "fade", "h", "0.01", "0.3", "0.15"]],
        ["norm", "-6"])
    # Bright rising swoosh: a rising tone inside hissing noise, fading in.
    add("line_open (1)", "mix", [["synth", "0.5", "sine", "500:2600", "gain", "-8"],
                                 ["synth", "0.5", "pinknoise", "highpass", "1800", "gain", "-14"]],
        ["fade", "q", "0.3", "0.5", "0.15", "norm", "-4"])
    # Click: a 30 ms falling tick, padded to 0.2 s.
    add("button2", "seq", [["synth", "0.03", "sine", "2000-800", "fade", "q", "0", "0.03", "0.028",
                            "pad", "0", "0.18"]], ["norm", "-3"])
    # Bubble pop: a quick rising bloop.
    add("DM-CGS-01", "seq", [["synth", "0.09", "sine", "400-1400", "fade", "q", "0.003", "0.09", "0.05",
                              "pad", "0", "0.13"]], ["norm", "-3"])
    # Gentle "no": two soft low notes stepping down.
    add("DM-CGS-02", "seq", [["synth", "0.16", "square", "330", "lowpass", "900", "fade", "h", "0.01", "0.16", "0.04"],
                             ["synth", "0.05", "sine", "0", "gain", "-90"],
                             ["synth", "0.26", "square", "262", "lowpass", "800", "fade", "h", "0.01", "0.26", "0.12"]],
        ["norm", "-7"])
    # Lock/unlock clack: two short filtered noise clicks.
    add("DM-CGS-21", "seq", [["synth", "0.02", "whitenoise", "sinc", "1500-4000", "fade", "p", "0", "0.02", "0.018"],
                             ["synth", "0.06", "sine", "0", "gain", "-90"],
                             ["synth", "0.035", "whitenoise", "sinc", "600-1800", "fade", "p", "0", "0.035", "0.03",
                              "pad", "0", "0.12"]],
        ["norm", "-3"])
    return r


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


def photo_size(ref):
    """Width and height of a photograph source."""
    import io
    from PIL import Image
    with Image.open(io.BytesIO(source_bytes(ref))) as im:
        return im.size


def card_scale(size):
    """Scale for a card picture: fit within CARD_SIDE, enlarging a small
    photograph by at most MAX_UPSCALE."""
    return min(manifest.CARD_SIDE / max(size), manifest.MAX_UPSCALE)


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


def job_photo(out, ref, mirror=False):
    """A photograph for the card and the quizzes, scaled to the size it is
    drawn at (never enlarged past MAX_UPSCALE), proportions kept; `mirror`
    flips it left to right."""
    def build(tmp, d):
        from PIL import Image, ImageOps
        im = Image.open(source_file(ref, d))
        im = in_srgb(im.convert("RGBA" if im.mode in ("RGBA", "LA", "P") else "RGB"))
        scale = card_scale(im.size)
        size = (max(1, round(im.width * scale)), max(1, round(im.height * scale)))
        if size != im.size:
            im = im.resize(size, Image.LANCZOS)
        if mirror:
            im = ImageOps.mirror(im)
        im.save(tmp, "PNG", optimize=True)
    return Job(out, ["photo", ref, manifest.CARD_SIDE, manifest.MAX_UPSCALE, mirror, "srgb"], build,
               [sources.input_file(ref)], [ref])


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


# ---------------------------------------------------------------- plan

class Plan:
    def __init__(self, node_modules, catalogue_path, scene_path=drawn.SCENE):
        self.fluent = os.path.join(node_modules, "fluentui-emoji", "icons")
        self.twemoji = os.path.join(node_modules, "@twemoji", "svg")
        self.catalogue_path = catalogue_path
        with open(catalogue_path, encoding="utf-8") as f:
            self.catalogue = json.load(f)
        self.drawn = drawn.Drawn(drawn.load(scene_path))
        self.jobs = []
        self.own_texts = []          # animals no package describes
        self.own_descriptions = []   # descriptions in a language the package lacks

    def icon_side(self, name, src):
        """The side to render interface icon `name` (SVG `src`, fitted in a
        square) at: where the scene draws it, at most UI_SIDE."""
        w, h = svg_size(src) or (1, 1)
        side = self.drawn.side("Sprites/ui/" + name, w, h)
        return UI_SIDE if side is None else drawn.cooked_side(side, UI_SIDE)

    def art_side(self, name, src):
        """The side to render the game's own drawing `name` at: None (its own
        size) unless the scene draws it smaller than that."""
        size = svg_size(src)
        side = self.drawn.side("Sprites/ui/" + name, *size) if size else None
        if side is None or side >= max(size):
            return None
        return drawn.cooked_side(side, max(size))

    def button_side(self):
        """The side of the catalogue button pictures: where the largest layout
        draws the button template's picture."""
        side = self.drawn.button_side()
        if not side:
            raise SystemExit("cook: the scene has no catalogue button template %r with a picture child"
                             % drawn.BUTTON_TEMPLATE)
        return drawn.cooked_side(side, math.inf)

    def fl(self, name, style="modern"):
        return os.path.join(self.fluent, style, name + ".svg")

    def add(self, job):
        self.jobs.append(job)

    def animals(self):
        button_side = self.button_side()
        for e in self.catalogue:
            key = e["image1"]
            if key not in sources.ANIMALS:
                raise SystemExit("cook: no sources for animal %r in sources.py" % key)
            s = sources.ANIMALS[key]
            pics = manifest.animal_pictures(e)
            self.add(job_button(pics[0] + ".png", self.fl(s["emoji"]), button_side, s.get("tint"),
                                s.get("mirror", False)))
            photos = s["photos"]
            self.add(job_photo(pics[1] + ".png", photos[0]))
            if len(photos) > 1:
                self.add(job_photo(pics[2] + ".png", photos[1]))
            else:
                self.add(job_photo(pics[2] + ".png", photos[0], mirror=True))

            c1, c2 = manifest.animal_sound_clips(e)
            recs = s["sounds"]
            self.add(job_recording(c1 + ".ogg", recs[0], {}))
            if len(recs) > 1:
                self.add(job_recording(c2 + ".ogg", recs[1], {}))
            else:
                self.add(job_recording(c2 + ".ogg", recs[0], second_take(recs[0])))

            for clip, member, lang in manifest.animal_name_clips(e):
                ref = sources.name_voice_source(key, e[member], lang)
                self.add(job_voice(clip + ".ogg", ref) if ref else job_speech(clip + ".ogg", lang, e[member]))

            # The description shown on the information panel, in every language, and spoken:
            # the stamp's text and recording where it has them, else the name with an article.
            t = manifest.animal_text(e)
            desc = s.get("desc") or sources.description_file(key)
            if desc:
                texts = sources.stamp_texts(desc)
            elif "about" in s:
                self.own_texts.append(key)
                texts = s["about"]
            else:
                raise SystemExit("cook: no description for %r" % key)
            voices = {lang: clip for clip, lang in manifest.animal_description_clips(e)}
            for clip, member, lang in manifest.animal_name_clips(e):
                name = t if lang == "en" else manifest.text_variant(t, lang)
                if lang in texts:
                    text = texts[lang]
                    self.add(job_text(name + ".txt", lang, src=sources.STAMPS + desc if desc else None,
                                      about=None if desc else text))
                else:
                    text = manifest.DESCRIPTION_PATTERN[lang].format(e[member])
                    text = text[0].upper() + text[1:]
                    self.own_descriptions.append(name)
                    self.add(job_text(name + ".txt", lang, about=text))
                ref = sources.spoken_description(desc, lang) if desc and lang in texts else None
                self.add(job_voice(voices[lang] + ".ogg", ref) if ref else job_speech(voices[lang] + ".ogg", lang, text))

    def prompts(self):
        for name, (lang, words) in manifest.PROMPTS.items():
            self.add(job_speech(name + ".ogg", lang, words))

    def effects(self):
        recipes = effect_recipes()
        missing = set(manifest.EFFECTS) - set(recipes)
        if missing:
            raise SystemExit("cook: no recipe for effects %s" % sorted(missing))
        for name in manifest.EFFECTS:
            recipe, build = recipes[name]
            self.add(clip_job(name + ".ogg", recipe, build))

    def ui(self):
        icons = {
            "sound_one": "speaker-high-volume", "sound_random": "musical-notes",
            "speed_normal": "person-walking-default", "speed_fast": "person-running-default",
            "speed_slow": "snail",
            "arrow_left": "left-arrow", "arrow_right": "right-arrow",
            "shuffle": "shuffle-tracks-button", "random": "game-die",
            "play_stop": "play-or-pause-button", "slower": "fast-down-button", "faster": "fast-up-button",
            "loop": "repeat-button", "click": "backhand-index-pointing-up-default",
            "language": "globe-with-meridians", "info": "information", "stop": "stop-button",
            "quiz_where": "magnifying-glass-tilted-left", "quiz_sound": "ear-default",
            "quiz_name": "speaking-head", "quiz_picture": "framed-picture",
            "no_card": "prohibited", "close": "cross-mark", "timer": "stopwatch",
            "lock": "locked", "rate": "glowing-star", "exit": "door", "repeat": "repeat-single-button",
            "ok": "check-mark-button", "mail": "envelope", "mode_sound": "musical-note",
            "mode_name": "speech-balloon",
            "voice": "studio-microphone",
        }
        flags = {"ru": "1f1f7-1f1fa", "en": "1f1ec-1f1e7", "es": "1f1ea-1f1f8", "fr": "1f1eb-1f1f7",
                 "de": "1f1e9-1f1ea", "hi": "1f1ee-1f1f3", "in": "1f1ee-1f1e9", "fi": "1f1f5-1f1ed"}
        art = ["bg1", "bg2", "bg3", "bg4", "key", "button", "panel", "frame", "bubble"]
        ui = "Sprites/ui/"
        done = set()
        for name, icon in icons.items():
            src = self.fl(icon)
            self.add(job_svg(ui + name + ".png", src, self.icon_side(name, src)))
            done.add(name)
        for lang, code in flags.items():
            src = os.path.join(self.twemoji, code + ".svg")
            self.add(job_svg(ui + "flag_" + lang + ".png", src, self.icon_side("flag_" + lang, src)))
            done.add("flag_" + lang)
        for name in art:
            src = os.path.join(ART, name + ".svg")
            self.add(job_svg(ui + name + ".png", src, self.art_side(name, src)))
            done.add(name)
        # The stopwatch faded under a slash, laid out on a UI_SIDE square and
        # rendered at the side it is drawn at.
        side = self.icon_side("timer_off", os.path.join(ART, "off_slash.svg"))
        k = side / UI_SIDE
        self.add(job_composite(ui + "timer_off.png", os.path.join(ART, "blank.svg"),
                               [(self.fl("stopwatch"), round(208 * k), round(24 * k), round(24 * k), 0.6),
                                (os.path.join(ART, "off_slash.svg"), side, 0, 0, 1.0)], size=(side, side)))
        games = [self.fl("puzzle-piece"), self.fl("artist-palette"), self.fl("rocket")]
        self.add(job_composite(ui + "ad_banner.png", os.path.join(ART, "ad_banner.svg"),
                               [(g, 48, 20 + 56 * i, 8, 1.0) for i, g in enumerate(games)]))
        # The full-screen advert: a backdrop that may be cropped to any screen, and the games'
        # icons on a clear picture of the same size that is fitted whole.
        self.add(job_svg(ui + "ad_full_bg.png", os.path.join(ART, "ad_full.svg")))
        self.add(job_composite(ui + "ad_full.png", os.path.join(ART, "ad_full_games.svg"),
                               [(g, 104, 76 + 128 * i, 104, 1.0) for i, g in enumerate(games)]))
        self.add(job_composite(ui + "icon.png", os.path.join(ART, "icon.svg"),
                               [(self.fl("cat-face"), 132, 14, 92, 1.0),
                                (self.fl("dog-face"), 132, 110, 92, 1.0),
                                (self.fl("sun"), 72, 168, 14, 1.0)]))
        done |= {"timer_off", "ad_banner", "ad_full", "ad_full_bg", "icon"}
        self.add(job_composite("Sprites/pobedaa.png", os.path.join(ART, "blank.svg"),
                               [(self.fl("trophy"), 352, 80, 112, 1.0),
                                (self.fl("party-popper"), 176, 4, 316, 1.0),
                                (self.fl("confetti-ball"), 150, 350, 20, 1.0),
                                (self.fl("glowing-star"), 110, 40, 40, 1.0)], size=(512, 512)))
        missing = set(manifest.UI_PICTURES) - done
        if missing:
            raise SystemExit("cook: no recipe for interface pictures %s" % sorted(missing))

    def catalogue_copy(self):
        src = self.catalogue_path

        def build(tmp, _d):
            shutil.copyfile(src, tmp)
        self.add(Job("music.json", ["copy"], build, [src]))


def second_take(ref):
    """Treatment for a second clip when only one recording exists: a
    shorter cut of a long sound, or a higher-pitched copy of a short one."""
    d = tempfile.mkdtemp()
    try:
        dur = float(run(["soxi", "-D", source_file(ref, d)]).strip())
    finally:
        shutil.rmtree(d, ignore_errors=True)
    if dur >= 1.6:
        cut = min(max(0.45 * dur, 0.8), 2.5)
        return {"cut": round(cut, 2)}
    return {"fx": ["pitch", "400"]}


# ---------------------------------------------------------------- credits

def pkg_version(pkg):
    try:
        return run(["dpkg-query", "-W", "-f", "${Version}", pkg]).strip()
    except Exception:
        return "unknown"


def npm_version(node_modules, pkg):
    with open(os.path.join(node_modules, pkg, "package.json"), encoding="utf-8") as f:
        return json.load(f)["version"]


def readme_credits(ref):
    """Author, licence and origin of a gcompris file, from the README beside
    it in its activity: blocks of "Copyright:", "License:", "Source:" and
    "Files:" (names on that line or the lines after it)."""
    path, member = sources.gcompris_member(ref)
    with _rcc_lock:
        if path not in _rcc:
            _rcc[path] = rcc.Rcc(path)
        r = _rcc[path]
    folder = os.path.dirname(member)
    while folder and (folder + "/README") not in r.files():
        folder = os.path.dirname(folder)
    if not folder:
        return {}
    name = os.path.basename(member)
    for block in r.read(folder + "/README").decode("utf-8", "replace").split("\n\n"):
        fields, files, key = {}, [], None
        for line in block.splitlines():
            k, sep, v = line.partition(":")
            if sep and k.strip() in ("Copyright", "License", "Source", "Files", "Comments") and not line.startswith(" "):
                key = k.strip()
                if key == "Files":
                    files += v.split()
                else:
                    fields[key] = v.strip()
            elif key == "Files":
                files += line.split()
        if name in files:
            return fields
    return {}


def credits_text(plan, node_modules):
    """CREDITS: per source package, its licence and every source file used,
    as "  SOURCE [(WxH)] -> OUTPUT, ..." lines (photographs give their size),
    with author and licence of the file on the next line where known."""
    used = {}
    for j in plan.jobs:
        for src in j.credits:
            used.setdefault(src, []).append(j.out + (" (mirrored)" if j.recipe[-1] is True else ""))

    def lines_for(refs, name_of):
        out = []
        for ref in sorted(refs):
            size = ""
            if ref.endswith((".png", ".webp")) and not ref.startswith(plan.fluent):
                size = " (%dx%d)" % photo_size(ref)
            out.append("  %s%s -> %s" % (name_of(ref), size, ", ".join(sorted(used[ref]))))
            if sources.is_gcompris(ref):
                c = readme_credits(ref)
                if c:
                    out.append("      " + "; ".join(x for x in (
                        "copyright " + c["Copyright"] if c.get("Copyright") else "",
                        "licence " + c["License"] if c.get("License") else "",
                        c.get("Source", ""), c.get("Comments", "")) if x))
        return out

    def gc_name(ref):
        path, member = sources.gcompris_member(ref)
        return os.path.basename(path) + ":" + member

    lines = ["Credits for the animal game's asset pack",
             "(generated by tools/cook/cook.sh; lists every source file, its size for pictures, and what it became)", ""]
    gc = [r for r in used if sources.is_gcompris(r)]
    if gc:
        lines += ["== gcompris-qt-data %s (Debian package)" % pkg_version("gcompris-qt-data"),
                  "Licence: GPL-3+ (the package; GPL-3 for its images), and for each photograph and recording",
                  "the licence its activity's README gives, with author and origin, below it"]
        lines += lines_for(gc, gc_name) + [""]
    tux = [r for r in used if not sources.is_gcompris(r) and "/" in r and not os.path.isabs(r)]
    tux += [r for r in used if r.startswith(sources.STAMPS)]
    if tux:
        lines += ["== tuxpaint-stamps-default %s (Debian package)" % pkg_version("tuxpaint-stamps-default"),
                  "Licence: GPL-2+ (Tux Paint stamps, 2002-2022 Bill Kendrick and contributors:",
                  "photographs, recordings, descriptions)"]
        lines += lines_for(tux, lambda r: r[len(sources.STAMPS):] if r.startswith(sources.STAMPS) else r) + [""]
    groups = [
        (plan.fluent + "/", os.path.dirname(plan.fluent) + "/",
         "fluentui-emoji@%s (npm)" % npm_version(node_modules, "fluentui-emoji"),
         "MIT (Microsoft Fluent Emoji artwork, MIT); icons with a recolouring are marked in the recipe"),
        (plan.twemoji + "/", plan.twemoji + "/", "@twemoji/svg@%s (npm)" % npm_version(node_modules, "@twemoji/svg"),
         "Twemoji graphics CC-BY 4.0 (Twitter, Inc. and other contributors); package MIT"),
        (ART + "/", os.path.dirname(os.path.dirname(HERE)) + "/", "this game's own artwork",
         "GPL-3.0-or-later, as the game (LICENSE)"),
    ]
    for prefix, strip, pkg, lic in groups:
        files = sorted(p for p in used if p.startswith(prefix))
        if not files:
            continue
        lines += ["== " + pkg, "Licence: " + lic]
        for p in files:
            lines.append("  %s -> %s" % (p[len(strip):], ", ".join(sorted(used[p]))))
        lines.append("")
    lines += ["== espeak-ng %s (Debian package)" % pkg_version("espeak-ng"),
              "Licence: GPL-3+ (the program; the speech it makes is free to use)",
              "Speaks the name voices, descriptions and prompts that no package has a person's",
              "recording of, with the voice of each language (Filipino respelled for the Indonesian",
              "voice id: espeak-ng has no Tagalog voice). No animal sound is synthesised."]
    for ref in sorted(r for r in used if r.startswith(SPEECH)):
        lines.append("  %s -> %s" % (ref, ", ".join(sorted(used[ref]))))
    lines.append("")
    lines += ["== sox %s (Debian package)" % pkg_version("sox"),
              "Licence: GPL-2+ / LGPL-2.1+",
              "  Trims every clip and normalises it to %.0f LUFS; synthesises the effects and jingles:"
              % manifest.TARGET_LUFS,
              "  " + ", ".join(n + ".ogg" for n in manifest.EFFECTS), ""]
    if plan.own_texts:
        lines += ["Descriptions written for this game (no package describes these animals): "
                  + ", ".join(plan.own_texts), ""]
    if plan.own_descriptions:
        lines += ["Descriptions written for this game as the name with an article (the package has none",
                  "in that language): " + ", ".join(sorted(t + ".txt" for t in plan.own_descriptions)), ""]
    return "\n".join(lines)


# ---------------------------------------------------------------- runner

_hash_cache = {}
TOOL_VERSIONS = []


def file_hash(path):
    if path not in _hash_cache:
        h = hashlib.sha256()
        with open(path, "rb") as f:
            for chunk in iter(lambda: f.read(1 << 20), b""):
                h.update(chunk)
        _hash_cache[path] = h.hexdigest()
    return _hash_cache[path]


def job_key(job):
    for p in job.inputs:
        if not os.path.exists(p):
            raise SystemExit("cook: %s needs %s, which is missing" % (job.out, p))
    blob = json.dumps([RECIPE_VERSION, TOOL_VERSIONS, job.out, job.recipe, [file_hash(p) for p in job.inputs]],
                      ensure_ascii=False, sort_keys=True)
    return hashlib.sha256(blob.encode("utf-8")).hexdigest()


def execute(job, out_dir, tmp_root):
    d = tempfile.mkdtemp(dir=tmp_root)
    try:
        tmp = os.path.join(d, "out" + os.path.splitext(job.out)[1])
        job.build(tmp, d)
        dst = os.path.join(out_dir, job.out)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.move(tmp, dst)
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--cache", required=True)
    ap.add_argument("--node-modules", required=True)
    ap.add_argument("--catalogue", required=True)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    a = ap.parse_args()
    t0 = time.time()
    out_dir = os.path.abspath(a.out)
    os.makedirs(out_dir, exist_ok=True)
    os.makedirs(a.cache, exist_ok=True)
    stamp_path = os.path.join(a.cache, "stamps.json")
    try:
        with open(stamp_path, encoding="utf-8") as f:
            stamps = json.load(f)
    except (OSError, ValueError):
        stamps = {}

    TOOL_VERSIONS.extend(pkg_version(p) for p in ("sox", "espeak-ng", "librsvg2-bin", "python3-pil", "python3-numpy"))
    plan = Plan(os.path.abspath(a.node_modules), os.path.abspath(a.catalogue))
    plan.catalogue_copy()
    plan.animals()
    plan.prompts()
    plan.effects()
    plan.ui()
    outs = [j.out for j in plan.jobs]
    dup = {o for o in outs if outs.count(o) > 1}
    if dup:
        raise SystemExit("cook: two recipes for %s" % sorted(dup))

    keys = {j.out: job_key(j) for j in plan.jobs}
    todo = [j for j in plan.jobs
            if stamps.get(j.out) != keys[j.out] or not os.path.exists(os.path.join(out_dir, j.out))]

    # Outputs of an earlier run that no recipe makes any more.
    for old in sorted(set(stamps) - set(keys) - {"CREDITS"}):
        p = os.path.join(out_dir, old)
        if os.path.isfile(p):
            os.remove(p)
        del stamps[old]

    tmp_root = os.path.join(a.cache, "tmp")
    os.makedirs(tmp_root, exist_ok=True)
    failures = []
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = {pool.submit(execute, j, out_dir, tmp_root): j for j in todo}
        for fut, j in futures.items():
            try:
                fut.result()
                stamps[j.out] = keys[j.out]
            except Exception as e:  # report all failures, keep the rest
                failures.append("%s: %s" % (j.out, e))
                stamps.pop(j.out, None)
    with open(stamp_path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(stamps, f, ensure_ascii=False, sort_keys=True, indent=0)
    os.replace(stamp_path + ".tmp", stamp_path)

    # The record of every clip's format and length, which the game reads instead of each clip.
    clips.write(out_dir)

    credits = credits_text(plan, os.path.abspath(a.node_modules))
    cpath = os.path.join(out_dir, "CREDITS")
    old = None
    if os.path.exists(cpath):
        with open(cpath, encoding="utf-8") as f:
            old = f.read()
    if old != credits:
        with open(cpath, "w", encoding="utf-8") as f:
            f.write(credits)

    if failures:
        print("cook: %d outputs failed:" % len(failures), file=sys.stderr)
        for f in failures:
            print("  " + f, file=sys.stderr)
        sys.exit(1)
    print("cook: %d outputs, %d rebuilt, %.1f s -> %s" % (len(plan.jobs), len(todo), time.time() - t0, out_dir))


if __name__ == "__main__":
    main()
