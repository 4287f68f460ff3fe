"""Recorded sounds: read, normalised to the pack's loudness, repaired (clipped
runs, bursts, onsets) and eased; the jobs that make an animal's recording a
clip.
"""

import math
import os
import subprocess

import numpy as np

import loudness
import manifest
import sources
import voice_edges
from jobs import FINISH, Job, PEAK_CEILING, RATE, SOX, TRIM_HEAD, TRIM_TAIL, run, source_file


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
