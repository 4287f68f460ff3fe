"""Loudness of a clip as ITU-R BS.1770 integrated loudness (LUFS).

sox decodes the clip to mono 48 kHz floats and applies the standard's
K-weighting (its two biquads at 48 kHz); the mean square is taken over
400 ms blocks overlapping by 75 %, blocks below -70 LUFS are dropped, then
blocks more than 10 LU below the mean of the rest.  A clip shorter than one
block is measured as one block of its own length: padding it with silence
would measure a short sound quieter than a held one of the same level, and
normalising would then make it louder.  Also gives the sample peak in dBFS.
Needs sox and numpy.
"""

import math
import subprocess

import numpy as np

RATE = 48000
# K-weighting at 48 kHz: the high-shelf pre-filter and the RLB high-pass.
PRE = ["biquad", "1.53512485958697", "-2.69169618940638", "1.19839281085285",
       "1.0", "-1.69065929318241", "0.73248077421585"]
RLB = ["biquad", "1.0", "-2.0", "1.0", "1.0", "-1.99004745483398", "0.99007225036621"]
# sox works in fixed point: the signal is lowered before the filters (whose
# treble shelf would push a full-scale clip over the top) and raised after.
HEADROOM = 12
BLOCK = int(0.4 * RATE)
STEP = BLOCK // 4


def peak_db(path):
    """Highest absolute sample of any channel, in dBFS."""
    p = subprocess.run(["sox", "-V1", path, "-n", "stat"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    for line in p.stderr.decode("utf-8", "replace").splitlines():
        if line.startswith("Maximum amplitude:"):
            hi = float(line.split(":")[1])
        elif line.startswith("Minimum amplitude:"):
            lo = float(line.split(":")[1])
    m = max(abs(hi), abs(lo))
    return 20 * math.log10(m) if m > 0 else -math.inf


def lufs(path):
    """Integrated loudness of the clip at `path` (-inf for silence)."""
    return _integrated(_k_weighted(path))


def _integrated(x):
    """Integrated loudness of K-weighted samples `x`."""
    if len(x) == 0:
        return -math.inf
    block = min(BLOCK, len(x))
    c = np.concatenate([[0.0], np.cumsum(x * x)])
    starts = np.arange(0, len(x) - block + 1, STEP)
    ms = (c[starts + block] - c[starts]) / block
    ms = ms[ms > 10 ** ((-70 - HEADROOM + 0.691) / 10)]
    if len(ms) == 0:
        return -math.inf
    rel = 10 * math.log10(ms.mean()) - 0.691 - 10
    ms = ms[ms > 10 ** ((rel + 0.691) / 10)]
    return -0.691 + 10 * math.log10(ms.mean()) + HEADROOM


def _k_weighted(path):
    """The clip as mono (channels averaged) 48 kHz samples after K-weighting."""
    p = subprocess.run(["sox", "-V1", path, "-t", "f32", "-e", "floating-point", "-r", str(RATE), "-",
                        "remix", "-", "gain", str(-HEADROOM)] + PRE + RLB, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if p.returncode != 0:
        raise RuntimeError("sox cannot read %s: %s" % (path, p.stderr.decode("utf-8", "replace").strip()))
    return np.frombuffer(p.stdout, dtype="<f4").astype(np.float64)


def loudest_window(path, seconds=0.1):
    """(loudness of the loudest `seconds` of the clip, its integrated
    loudness), both K-weighted as lufs() weighs them; windows step by 10 ms."""
    x = _k_weighted(path)
    if len(x) == 0:
        return -math.inf, -math.inf
    n = min(int(seconds * RATE), len(x))
    c = np.concatenate([[0.0], np.cumsum(x * x)])
    starts = np.arange(0, len(x) - n + 1, RATE // 100)
    top = ((c[starts + n] - c[starts]) / n).max()
    loudest = -0.691 + 10 * math.log10(top) + HEADROOM if top > 0 else -math.inf
    return loudest, _integrated(x)


def onset(path, floor_db=-40.0, near_db=-3.0, ahead=0.15):
    """(start, rise): where the clip starts in seconds (the first millisecond
    whose peak comes within `floor_db` of the clip's peak) and how many
    milliseconds it takes from there to within `near_db` of the loudest it
    gets in the `ahead` seconds after that."""
    p = subprocess.run(["sox", "-V1", path, "-t", "f32", "-c", "1", "-r", str(RATE), "-"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    x = np.abs(np.frombuffer(p.stdout, dtype="<f4").astype(np.float64))
    ms = RATE // 1000
    n = len(x) // ms
    if n == 0:
        return 0.0, 0.0
    env = x[:n * ms].reshape(n, ms).max(axis=1)
    if env.max() <= 0:
        return 0.0, 0.0
    start = int(np.argmax(env >= env.max() * 10 ** (floor_db / 20)))
    span = env[start:start + int(ahead * 1000) + 1]
    return start / 1000.0, float(np.argmax(span >= span.max() * 10 ** (near_db / 20)))


def onset_ms(path, **kw):
    """How long the clip takes to rise from its start to its level (onset's rise)."""
    return onset(path, **kw)[1]
