"""Where the words of a spoken clip begin and end.

A clip is cut into 10 ms windows; a window is part of the words when its RMS
is within EDGE_DB of the loudest window's.  The lead-in is the time before
the first such window, the tail the time after the last one.  Needs sox and
numpy.
"""

import subprocess

import numpy as np

RATE = 16000
WINDOW = RATE // 100  # 10 ms
EDGE_DB = 24.0

# The most silence a packaged voice clip may keep before its first word and
# after its last (seconds).
MAX_LEAD_IN = 0.100
MAX_TAIL = 0.200


def samples(path):
    p = subprocess.run(["sox", "-V1", path, "-t", "f32", "-c", "1", "-r", str(RATE), "-"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
    return np.frombuffer(p.stdout, dtype="<f4").astype("float64")


def voiced(x, rate=RATE):
    """(first, last): the bounds in seconds of the windows that hold the
    words of `x` (mono samples at `rate`), or None for silence."""
    w = max(1, rate // 100)
    n = len(x) // w
    if n == 0:
        return None
    rms = np.sqrt(np.mean(x[:n * w].reshape(n, w) ** 2, axis=1))
    top = rms.max()
    if top <= 0:
        return None
    on = np.nonzero(rms >= top * 10 ** (-EDGE_DB / 20))[0]
    return on[0] * w / rate, (on[-1] + 1) * w / rate


def edges(path):
    """(lead-in, tail) of the clip at `path` in seconds; None for silence."""
    x = samples(path)
    v = voiced(x)
    if v is None:
        return None
    return v[0], len(x) / RATE - v[1]
