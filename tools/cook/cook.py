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
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import wave
from concurrent.futures import ThreadPoolExecutor

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import clips  # noqa: E402
import drawn  # noqa: E402
import loudness  # noqa: E402
import manifest  # noqa: E402
import pico  # noqa: E402
import rcc  # noqa: E402
import sources  # noqa: E402
import voice_edges  # noqa: E402

# Bump when a build function changes in a way its recipe text does not show.
RECIPE_VERSION = 8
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
        self.notes = {}               # source -> how it was used, shown after the output in CREDITS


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
    """A real file holding source `ref`: a Tux Paint stamp or qabcs-data file
    as installed, or a gcompris resource member unpacked into folder `d`."""
    if sources.is_qabcs(ref):
        return ref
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


def limit(x, ceiling, rate, reach=0.01):
    """Look-ahead peak limiter: the gain at each sample is the least that any
    sample within `reach` (s) needs to stay under `ceiling` (linear, one
    level or one per sample), smoothed by a moving average as long, which
    never lets a peak through."""
    import numpy as np
    from numpy.lib.stride_tricks import sliding_window_view
    n = max(1, int(reach * rate))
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
    made again; where the encoding changes its loudness by more than the
    tolerance, the limited clip aims off by that much.  Returns the limited
    clip before encoding (a WAV in `d`)."""
    level = loudness.lufs(wav)
    if level == -math.inf:
        raise RuntimeError("the clip is silent")
    x = read_pcm(wav)
    shaped = os.path.join(d, "normalised.wav")
    ceiling = PEAK_CEILING
    gain = manifest.TARGET_LUFS - level
    aim = manifest.TARGET_LUFS
    for _ in range(4):
        for _ in range(6):
            write_pcm(limit(x * 10 ** (gain / 20), 10 ** (ceiling / 20), int(RATE)), shaped)
            got = loudness.lufs(shaped)
            if abs(got - aim) <= 0.15:
                break
            gain += aim - got
        run(SOX + [shaped, "-C", "5", dst])
        over = loudness.peak_db(dst) - (manifest.PEAK_MAX_DB - 0.3)
        miss = manifest.TARGET_LUFS - loudness.lufs(dst)
        if over <= 0 and abs(miss) <= 0.5:
            return shaped
        if over > 0:
            ceiling -= over + 0.3
        else:
            aim += miss
    raise RuntimeError("cannot reach %.0f LUFS without clipping" % manifest.TARGET_LUFS)


def clip_job(out, recipe, shape, inputs=(), credits=(), eased=None):
    """A clip job: `shape(wav, d)` makes the clip, which is then eased
    (`eased` "spoken" or "effect": ease(); None where `shape` shapes the clip
    itself) and normalised."""
    def build(tmp, d):
        wav = os.path.join(d, "shaped.wav")
        shape(wav, d)
        if eased:
            ease(wav, tmp, d, eased == "spoken")
        else:
            normalise(wav, tmp, d)
    recipe = ["clip", manifest.TARGET_LUFS, PEAK_CEILING, recipe] + ([EASING, eased] if eased else [])
    return Job(out, recipe, build, inputs, credits)


# ---------------------------------------------------------------- sounds

def job_recording(out, ref, extra):
    """An animal's recording, repaired where its source clipped, trimmed,
    its loudest bursts brought down, faded in and normalised; `extra` picks
    the stretch of a second clip of the same recording ("start" seconds into
    it)."""
    start = extra.get("start", 0)
    cut = min(extra.get("cut", 5.5), extra.get("until", math.inf) - start)
    fx = (["remix", "-", "rate", RATE] + (["trim", "%.3f" % start] if start else []) + TRIM_HEAD
          + ["trim", "0", "%.2f" % cut] + TRIM_TAIL + FINISH)

    def shape(wav, d):
        src = source_file(ref, d)
        # Some stamps ship a silent placeholder instead of a recording.
        if loudness.peak_db(src) < -34:
            raise RuntimeError("%s is silent; choose another animal or recording" % ref)
        rate, x = read_native(src)
        repaired = os.path.join(d, "repaired.wav")
        write_float(declip(x), rate, repaired)
        trimmed = os.path.join(d, "trimmed.wav")
        run(SOX + [repaired, "-c", "1", trimmed] + fx)
        y = tame_bursts(read_pcm(trimmed), d)
        for fade in ONSET_FADES:
            write_pcm(fade_in(y, int(RATE), fade) / max(np.abs(y).max(), 1e-9) * 10 ** (-1 / 20), wav)
            if loudness.onset_ms(wav) >= manifest.MIN_ONSET_MS + 6:
                break
        if longest_flat_run(read_pcm(wav)) > manifest.MAX_FLAT_RUN:
            raise RuntimeError("%s stays clipped after repair" % ref)
    return clip_job(out, ["rec", ref, fx, SOUND_SHAPING], shape, [sources.input_file(ref)], [ref])


# ---------------------------------------------------------------- animal sounds: repair and shaping

# What job_recording does to an animal's recording beyond trimming (part of its recipe).
BURST_HEADROOM = 6.0     # LU: the loudest 100 ms above the clip's integrated loudness at most
# s: linear fade-ins, the shortest that lets the clip take 6 ms more than it must to reach its full level
ONSET_FADES = [0.05, 0.08, 0.12, 0.2]
CLIP_LEVEL = 0.995       # of the peak: samples at least this high in a run are clipped
SOUND_SHAPING = ["declip", CLIP_LEVEL, "bursts", BURST_HEADROOM, "fade", ONSET_FADES]


def read_native(path):
    """(rate, mono float samples) of a sound file, at its own rate."""
    rate = int(run(["soxi", "-r", path]).strip())
    p = subprocess.run(SOX + [path, "-t", "f32", "-c", "1", "-"], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, check=True)
    return rate, np.frombuffer(p.stdout, dtype="<f4").astype("float64")


def write_float(x, rate, path):
    """Mono floats to a 32-bit float WAV, lowered to peak at 0.5 (sox works in fixed point)."""
    x = x * (0.5 / max(np.abs(x).max(), 1e-9))
    subprocess.run(SOX + ["-t", "f32", "-c", "1", "-r", str(rate), "-", "-e", "floating-point", "-b", "32", path],
                   input=x.astype("<f4").tobytes(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)


def clipped_runs(x, level=CLIP_LEVEL):
    """(start, end) of each run of two or more samples at `level` of the peak or above."""
    top = np.abs(x).max()
    if top <= 0:
        return []
    hot = np.abs(x) >= level * top
    edges = np.flatnonzero(np.diff(np.concatenate([[0], hot.astype(np.int8), [0]])))
    return [(a, b) for a, b in zip(edges[::2], edges[1::2]) if b - a >= 2]


def longest_flat_run(x):
    runs = clipped_runs(x, 0.9999)
    return max((b - a for a, b in runs), default=1)


def declip(x):
    """Repairs a clipped recording: each run of samples stuck at the peak is
    replaced by the cubic through the two good samples on either side of it,
    which restores the rounded top the clipping cut off (left above the old
    peak; the clip is lowered afterwards)."""
    runs = clipped_runs(x)
    if not runs:
        return x
    y = x.copy()
    n = len(x)
    for a, b in runs:
        if a < 2 or b + 2 > n:
            continue
        t = np.array([-2, -1, b - a, b - a + 1], dtype=np.float64)
        c = np.polyfit(t, x[[a - 2, a - 1, b, b + 1]], 3)
        fill = np.polyval(c, np.arange(0, b - a, dtype=np.float64))
        # The cubic must rise beyond the clipping on the side it was cut off.
        sign = np.sign(x[a])
        y[a:b] = sign * np.maximum(sign * fill, np.abs(x[a:b]))
    return y


def tame_bursts(x, d, rate=int(RATE), rounds=4):
    """Brings the clip's loudest moments down to BURST_HEADROOM above its
    integrated loudness: the gain of each 100 ms window (K-weighted, as the
    loudness measure weighs it) that is louder, held over the window and
    smoothed over 20 ms, a few times over (lowering a burst lowers the
    clip's loudness a little too)."""
    from numpy.lib.stride_tricks import sliding_window_view
    tmp = os.path.join(d, "bursts.wav")
    win, hop = int(0.1 * rate), int(0.01 * rate)
    for _ in range(rounds):
        write_pcm(x, tmp)
        loudest, level = loudness.loudest_window(tmp)
        if loudest - level <= BURST_HEADROOM or len(x) < win:
            return x
        k = loudness._k_weighted(tmp)
        k = np.interp(np.arange(len(x)) * (loudness.RATE / rate), np.arange(len(k)), k)
        c = np.concatenate([[0.0], np.cumsum(k * k)])
        starts = np.arange(0, len(x) - win + 1, hop)
        lw = -0.691 + 10 * np.log10(np.maximum((c[starts + win] - c[starts]) / win, 1e-20)) + loudness.HEADROOM
        excess = np.maximum(lw - (level + BURST_HEADROOM - 0.2), 0.0)
        need = np.ones(len(x))
        for s0, e in zip(starts, excess):
            if e > 0:
                g = 10 ** (-e / 20)
                need[s0:s0 + win] = np.minimum(need[s0:s0 + win], g)
        m = int(0.02 * rate)
        held = sliding_window_view(np.pad(need, m, constant_values=1.0), 2 * m + 1).min(axis=1)
        cs = np.concatenate([[0.0], np.cumsum(np.pad(held, m, mode="edge"))])
        gain = (cs[2 * m + 1:] - cs[:-2 * m - 1]) / (2 * m + 1)
        x = x * np.minimum(gain, need)
    return x


def fade_in(x, rate, seconds):
    """A linear fade over the clip's first `seconds`."""
    n = min(len(x), int(seconds * rate))
    y = x.copy()
    y[:n] *= np.arange(n) / n
    return y


# ---------------------------------------------------------------- voices and effects: easing

# Every clip but the animal sounds (which job_recording shapes itself) whose
# loudest 100 ms are more than MAX_BURST_LU - 0.3 above its loudness once
# normalised has them brought down to BURST_HEADROOM above it; where it then
# rises to its level in less than MIN_ONSET_MS + EASE_ONSET_MARGIN ms, its
# start is eased (soft_onset) over the shortest of EASE_FADES (s) after which
# it takes that long.  A spoken clip's words must still begin
# EASE_LEAD_MARGIN (s) inside voice_edges' limit.
EASE_FADES = [0.022, 0.025, 0.03, 0.035, 0.04, 0.05, 0.065, 0.08]
EASE_ONSET_MARGIN = 2
EASE_LEAD_MARGIN = 0.01
# Rounds of tame_bursts: where one loud word sets the gate, lowering it lets
# more of the quieter ones count, and the clip's loudness falls with it.
BURST_ROUNDS = 12
EASING = ["ease", "tamed where over", manifest.MAX_BURST_LU - 0.3, "once normalised, to", BURST_HEADROOM,
          BURST_ROUNDS, EASE_FADES, EASE_ONSET_MARGIN, EASE_LEAD_MARGIN, "dB ramp from 1.2 % to 3/4, then x2/5ms"]


def soft_onset(x, rate, start, seconds):
    """`x` held by the look-ahead limiter (reaching 5 ms) under a ceiling that
    rises evenly in dB from the level where the clip starts (`start`, s; 1.2 %
    of its peak, just over what loudness.onset counts as its start) to 3/4 of
    the level the clip has `seconds` later (its peak over the 20 ms from
    there), then doubles every 5 ms until it clears the clip: a fade-in that
    lowers only what stands over the ramp, so that a loud first sound takes
    `seconds` to come within 3 dB of its level, while a quiet one is left as
    it is."""
    a, n = int(start * rate), max(1, int(seconds * rate))
    peak = np.abs(x).max()
    top = 0.75 * (np.abs(x[a + n:a + n + int(0.02 * rate)]).max(initial=0.0) or peak)
    low = min(0.012 * peak, top)
    t = np.arange(len(x), dtype=np.float64) - a
    ceiling = np.where(t < n, low * (top / low) ** (np.maximum(t, 0.0) / n),
                       top * 2.0 ** np.minimum((t - n) / (0.005 * rate), 60.0))
    return limit(x, ceiling, rate, 0.005)


def eased_problem(path, spoken, burst):
    """Why the normalised clip at `path`, whose loudest 100 ms are `burst` LU
    above its loudness, breaks the burst or onset rules (with the easing's
    margins), or a spoken one's first word comes too late; None."""
    if burst > manifest.MAX_BURST_LU - 0.3:
        return "its loudest 100 ms are %.1f LU above its loudness" % burst
    rise = loudness.onset_ms(path)
    if rise < manifest.MIN_ONSET_MS + EASE_ONSET_MARGIN:
        return "it reaches its level %d ms after it starts" % rise
    if spoken:
        e = voice_edges.edges(path)
        if e and e[0] > voice_edges.MAX_LEAD_IN - EASE_LEAD_MARGIN:
            return "its first word comes %.0f ms after its start" % (e[0] * 1000)
    return None


def ease(wav, dst, d, spoken):
    """Normalises the clip at `wav` into `dst` eased (EASING): where its
    loudest 100 ms stand out once normalised, they are tamed in what the
    normaliser made (its limiter can lower the quieter words' peaks more than
    the loud ones) and it is normalised again; where it then starts too fast,
    its start is eased by the shortest fade that keeps it within the rules.
    Raises where none does.  A clip within them is only measured."""
    src, base, start = wav, None, None  # what is normalised; the clip as tamed, and where it starts
    for fade in [0.0] + EASE_FADES:
        if fade:
            if base is None:
                base = read_pcm(src)
            if start is None:
                start = loudness.onset(src)[0]
            src = os.path.join(d, "faded.wav")
            write_pcm(soft_onset(base, int(RATE), start, fade), src)
        for _ in range(3):
            limited = normalise(src, dst, d)
            loudest, level = loudness.loudest_window(dst)
            if loudest - level <= manifest.MAX_BURST_LU - 0.3:
                break
            y = tame_bursts(read_pcm(limited), d, rounds=BURST_ROUNDS)
            src = os.path.join(d, "tamed.wav")
            write_pcm(y, src)
            if not fade:
                base = y
        why = eased_problem(dst, spoken, loudest - level)
        if why is None:
            return
    raise RuntimeError("eased over %.0f ms, %s" % (EASE_FADES[-1] * 1000, why))


def speech_fx():
    return ["rate", RATE] + TRIM_HEAD + TRIM_TAIL + FINISH


def spoken_text(lang, text):
    """`text` as the espeak-ng voice of `lang` should read it: Filipino
    respelled for the Indonesian voice."""
    if lang != "fi":
        return text
    import re
    return re.sub(r"\b\w+\b", lambda m: manifest.FILIPINO_RESPELLING.get(m.group(0).lower(), m.group(0)), text)


# ---------------------------------------------------------------- spoken clips' edges

# Silence kept around the words of a spoken clip (seconds), before FINISH pads
# it: well inside voice_edges' limits of 0.1 s before the first word and
# 0.2 s after the last, which the pack check holds every voice clip to.
WORDS_BEFORE = 0.03
WORDS_AFTER = 0.08
WORDS_EDGES = ["words", voice_edges.EDGE_DB, WORDS_BEFORE, WORDS_AFTER]


def trim_to_words(wav, span=None):
    """Cuts `wav` (written by sox at RATE) to its words, as voice_edges finds
    them, with a little of the silence around them and short fades; `span`
    (from, to) in seconds first keeps only that part of it."""
    import numpy as np
    rate = int(RATE)
    x = read_pcm(wav)
    if span:
        x = x[int(span[0] * rate):int(span[1] * rate)]
    v = voice_edges.voiced(x, rate)
    if v is None:
        raise RuntimeError("the clip is silent")
    a = max(0, int((v[0] - WORDS_BEFORE) * rate))
    b = min(len(x), int((v[1] + WORDS_AFTER) * rate))
    y = x[a:b].copy()
    fin, fout = min(len(y), int(0.005 * rate)), min(len(y), int(0.03 * rate))
    y[:fin] *= np.linspace(0.0, 1.0, fin)
    y[len(y) - fout:] *= np.linspace(1.0, 0.0, fout)
    write_pcm(np.concatenate([np.zeros(int(0.02 * rate)), y, np.zeros(int(0.06 * rate))]), wav)


# SVOX Pico, unpacked by cook.sh (fetch_pico) into the cache: (root, version),
# or (None, None) when it could not be fetched and espeak-ng speaks instead.
PICO = {"root": None, "version": None}
# The CREDITS source of a clip Pico spoke, followed by its voice.
PICO_SPEECH = "pico voice "


def speaks_with_pico(lang):
    return lang in pico.VOICES and PICO["root"] is not None


def job_pico(out, lang, text):
    """Words spoken by Pico: the smoothest packaged voice of the languages it has."""
    voice = pico.VOICES[lang][1][:-len("_sg.bin")]
    fx = speech_fx()

    def shape(wav, d):
        raw = os.path.join(d, "speech.wav")
        run([sys.executable, os.path.join(HERE, "pico.py"), PICO["root"], lang, text, raw])
        run(SOX + [raw, "-c", "1", wav] + fx)
        trim_to_words(wav)
    return clip_job(out, ["pico", PICO["version"], voice, text, fx, WORDS_EDGES], shape,
                    credits=[PICO_SPEECH + voice], eased="spoken")


def job_speech(out, lang, text, speed=SPEAK_SPEED, pitch=SPEAK_PITCH):
    """Words spoken by the language's synthesiser (Pico where it speaks the
    language, else espeak-ng), for a clip no person's recording exists for."""
    if speaks_with_pico(lang):
        return job_pico(out, lang, text)
    voice = manifest.ESPEAK_VOICE[lang]
    cmd = ["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch)]
    fx = speech_fx()
    said = spoken_text(lang, text)

    def shape(wav, d):
        raw = os.path.join(d, "speech.wav")
        run(cmd + ["-w", raw, said])
        run(SOX + [raw, "-c", "1", wav] + fx)
        trim_to_words(wav)
    return clip_job(out, ["speak", cmd, said, fx, WORDS_EDGES], shape, credits=[SPEECH + voice], eased="spoken")


def job_voice(out, ref, span=None):
    """A person's recording of words (a spoken stamp description), trimmed
    to its words and normalised; `span` (from, to) in seconds of the source
    keeps only those words of it."""
    fx = ["remix", "-", "rate", RATE] + ([] if span else TRIM_HEAD + ["trim", "0", "5.5"] + TRIM_TAIL)

    def shape(wav, d):
        run(SOX + [source_file(ref, d), "-c", "1", wav] + fx)
        trim_to_words(wav, span)
    job = clip_job(out, ["voice", ref, fx, WORDS_EDGES, span], shape, [sources.input_file(ref)], [ref],
                   eased="spoken")
    if span:
        job.notes[ref] = "the name cut at %.2f-%.2f s" % tuple(span)
    return job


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
    # Click: a 70 ms falling tick that swells over its first half (no sudden start), padded.
    add("button2", "seq", [["synth", "0.07", "sine", "2000-800", "fade", "t", "0.035", "0.07", "0.035",
                            "pad", "0", "0.15"]], ["norm", "-3"])
    # Bubble pop: a quick rising bloop.
    add("DM-CGS-01", "seq", [["synth", "0.09", "sine", "400-1400", "fade", "q", "0.003", "0.09", "0.05",
                              "pad", "0", "0.13"]], ["norm", "-3"])
    # Gentle "no": two soft low notes stepping down.
    add("DM-CGS-02", "seq", [["synth", "0.16", "square", "330", "lowpass", "900", "fade", "h", "0.01", "0.16", "0.04"],
                             ["synth", "0.05", "sine", "0", "gain", "-90"],
                             ["synth", "0.26", "square", "262", "lowpass", "800", "fade", "h", "0.01", "0.26", "0.12"]],
        ["norm", "-7"])
    # Lock/unlock clack: two short filtered noise clicks, each swelling over 30 ms.
    add("DM-CGS-21", "seq", [["synth", "0.045", "whitenoise", "sinc", "1500-4000", "fade", "t", "0.03", "0.045", "0.015"],
                             ["synth", "0.05", "sine", "0", "gain", "-90"],
                             ["synth", "0.055", "whitenoise", "sinc", "600-1800", "fade", "t", "0.03", "0.055", "0.025",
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
            for out, job in zip(pics[1:], self.card_pictures(key)):
                self.add(job(out + ".png"))

            c1, c2 = manifest.animal_sound_clips(e)
            recs = s["sounds"]
            until = {"until": s["until"]} if "until" in s else {}
            self.add(job_recording(c1 + ".ogg", recs[0], until))
            if len(recs) > 1:
                self.add(job_recording(c2 + ".ogg", recs[1], {}))
            else:
                self.add(job_recording(c2 + ".ogg", recs[0], second_take(recs[0], s.get("until"))))

            for clip, member, lang in manifest.animal_name_clips(e):
                cut = sources.name_span(key, lang)
                ref = cut[0] if cut else sources.name_voice_source(key, e[member], lang)
                self.add(job_voice(clip + ".ogg", ref, cut[1] if cut else None) if ref
                         else job_speech(clip + ".ogg", lang, e[member]))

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

    def card_pictures(self, key):
        """Two different card pictures of animal `key`, as functions of the output name: its
        photographs large enough for the card box, then illustrations (sources.py's `card`)."""
        s = sources.ANIMALS[key]
        fits = {r: manifest.photo_fits(photo_size(r)) for r in s["photos"]}
        photos = [r for r in s["photos"] if fits[r]]
        cutouts = [r for r in s["photos"] if not fits[r]]
        backdrop = backdrop_svg(s.get("backdrop", "meadow"))
        kinds = {
            "fluent": lambda out: job_illustration(out, backdrop, self.fl(s["emoji"]), s.get("tint")),
            "twemoji": lambda out: job_illustration(
                out, backdrop, os.path.join(self.twemoji, sources.TWEMOJI[s["emoji"]] + ".svg"), s.get("tint")),
            "cutout": lambda out: job_cutout(out, backdrop, cutouts[0]),
        }
        made = [lambda out, r=r: job_photo(out, r) for r in photos]
        made += [kinds[k] for k in s.get("card", ["fluent", "twemoji"])]
        return made[:2]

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
            self.add(clip_job(name + ".ogg", recipe, build, eased="effect"))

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
        art = ["key", "button", "panel", "frame", "bubble"]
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
        for name in manifest.BACKGROUNDS:
            self.add(job_background(ui + name + ".png", os.path.join(ART, name + ".svg")))
            done.add(name)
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


def second_take(ref, until=None):
    """Where the second clip of an animal with one recording starts: at the
    quietest 20 ms between 35 % and 60 % of the recording's sounding part
    (a pause between two calls, where there is one), so that it is another
    stretch of it, not its first seconds again."""
    d = tempfile.mkdtemp()
    try:
        rate, x = read_native(source_file(ref, d))
    finally:
        shutil.rmtree(d, ignore_errors=True)
    if until:
        x = x[:int(until * rate)]
    n = max(1, int(0.02 * rate))
    frames = len(x) // n
    rms = np.sqrt((x[:frames * n].reshape(frames, n) ** 2).mean(axis=1))
    loud = np.flatnonzero(rms >= rms.max() * 10 ** (-45 / 20))
    first, last = loud[0], loud[-1] + 1
    lo, hi = first + int(0.35 * (last - first)), first + int(0.6 * (last - first))
    quiet = lo + int(np.argmin(rms[lo:max(hi, lo + 1)]))
    return dict({"start": round(quiet * n / rate, 3)}, **({"until": until} if until else {}))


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
            note = j.notes.get(src)
            used.setdefault(src, []).append(j.out + (" (%s)" % note if note else ""))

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
    lines += qabcs_credits(used)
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
    lines += pico_credits(used)
    lines += ["== espeak-ng %s (Debian package)" % pkg_version("espeak-ng"),
              "Licence: GPL-3+ (the program; the speech it makes is free to use)",
              "Speaks the name voices, descriptions and prompts that no package has a person's",
              "recording of" + (" in the languages Pico does not speak" if PICO["root"] else "")
              + ", with the voice of each language (Filipino respelled for the",
              "Indonesian voice id: espeak-ng has no Tagalog voice). No animal sound is synthesised."]
    for ref in sorted(r for r in used if r.startswith(SPEECH)):
        lines.append("  %s -> %s" % (ref, ", ".join(sorted(used[ref]))))
    lines.append("")
    lines += ["== sox %s (Debian package)" % pkg_version("sox"),
              "Licence: GPL-2+ / LGPL-2.1+",
              "  Trims every clip, brings its loudest moments down, eases a sudden start and normalises it",
              "  to %.0f LUFS; repairs the clipped animal recordings; synthesises the effects and jingles:"
              % manifest.TARGET_LUFS,
              "  " + ", ".join(n + ".ogg" for n in manifest.EFFECTS), ""]
    lines += people_counts(plan, used)
    if plan.own_texts:
        lines += ["Descriptions written for this game (no package describes these animals): "
                  + ", ".join(plan.own_texts), ""]
    if plan.own_descriptions:
        lines += ["Descriptions written for this game as the name with an article (the package has none",
                  "in that language): " + ", ".join(sorted(t + ".txt" for t in plan.own_descriptions)), ""]
    return "\n".join(lines)


def pico_credits(used):
    """The CREDITS section of the clips Pico spoke."""
    refs = sorted(r for r in used if r.startswith(PICO_SPEECH))
    if not refs:
        return []
    lines = ["== libttspico0, libttspico-data %s (Debian package, non-free section)" % PICO["version"],
             "Licence: Apache-2.0 (SVOX Pico; the speech it makes is free to use)",
             "Speaks the name voices, descriptions and prompts of " + ", ".join(sorted(pico.VOICES))
             + " that no package has a person's recording of."]
    lines += ["  %s -> %s" % (r, ", ".join(sorted(used[r]))) for r in refs]
    return lines + [""]


def qabcs_credits(used):
    """The CREDITS section of the words taken from qabcs-data."""
    refs = sorted(r for r in used if sources.is_qabcs(r))
    if not refs:
        return []
    lines = ["== qabcs-data %s (Debian package)" % pkg_version("qabcs-data"),
             "Licence: GPL-3+ (2019-2020 DanSoft, by the package's copyright file: recordings of words)"]
    lines += ["  %s -> %s" % (r[len(sources.QABCS):], ", ".join(sorted(used[r]))) for r in refs]
    return lines + [""]


def voice_kinds(catalogue):
    """Pack clip file -> (language, kind) of every spoken clip: kind "names",
    "descriptions", "praise" (praise and reproach) or "questions"."""
    kinds = {}
    for e in catalogue:
        for clip, _, lang in manifest.animal_name_clips(e):
            kinds[clip + ".ogg"] = (lang, "names")
        for clip, lang in manifest.animal_description_clips(e):
            kinds[clip + ".ogg"] = (lang, "descriptions")
    for kind, words in manifest.PROMPT_WORDS.items():
        for lang in words:
            kinds[manifest.prompt_clip(kind, lang) + ".ogg"] = (
                lang, "praise" if kind in ("praise", "retry") else "questions")
    return kinds


def people_counts(plan, used):
    """CREDITS lines counting, per language and kind, the spoken clips that
    are people's recordings (the rest are synthesised)."""
    # An output may carry a note after it ("Music/x.ogg (the name cut at 0.00-0.80 s)").
    source = {re.sub(r" \([^()]*\)$", "", out): src for src, outs in used.items() for out in outs}
    kinds = voice_kinds(plan.catalogue)
    count = {}
    for out, (lang, kind) in kinds.items():
        n = count.setdefault(lang, {}).setdefault(kind, [0, 0])
        n[1] += 1
        if not source.get(out, SPEECH).startswith((SPEECH, PICO_SPEECH)):
            n[0] += 1
    lines = ["People's voices (recorded by a person / all clips of that kind; the rest synthesised):"]
    for lang in manifest.LANGS:
        c = count.get(lang, {})
        lines.append("  %s: " % lang + ", ".join(
            "%s %d/%d" % (k, *c[k]) for k in ("names", "descriptions", "praise", "questions") if k in c))
    return lines + [""]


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
    ap.add_argument("--pico", help="where Pico's packages are unpacked (without it espeak-ng speaks every language)")
    a = ap.parse_args()
    if a.pico and pico.available(a.pico):
        PICO["root"] = os.path.abspath(a.pico)
        with open(os.path.join(a.pico, "VERSION"), encoding="utf-8") as f:
            PICO["version"] = f.read().strip()
    else:
        print("cook: Pico is not at hand; espeak-ng speaks %s too" % ", ".join(sorted(pico.VOICES)),
              file=sys.stderr)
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
