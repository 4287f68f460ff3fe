"""Clips' shapes: clipping, flatness, bursts, onsets, an animal's second clip
not its first one's start, and buttons' pictures that look alike.
"""

import math
import os
import subprocess
from concurrent.futures import ThreadPoolExecutor

import loudness
import manifest
from check_voices import envelope

# ---------------------------------------------------------------- sounds

def flatness(path):
    """(flat factor, the longest run of equal samples at the clip's peak) of a
    clip as decoded to 16 bits: the flat factor is sox's (the samples at the
    highest and lowest level per time the clip reaches them, in dB), counted
    over runs of three samples or more, since a smooth crest decoded to 16 bits
    often holds one value for two samples."""
    import numpy as np
    raw = subprocess.run(["sox", "-V1", path, "-t", "s16", "-c", "1", "-"], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE).stdout
    x = np.frombuffer(raw, dtype="<i2").astype(np.int32)
    if len(x) == 0:
        return 0.0, 0
    longest, samples, times = 0, 0, 0
    for level in (x.max(), x.min()):
        edges = np.flatnonzero(np.diff(np.concatenate([[0], (x == level).astype(np.int8), [0]])))
        runs = edges[1::2] - edges[::2]
        longest = max(longest, int(runs.max()))
        samples += int(runs[runs >= 3].sum())
        times += len(runs)
    return (20 * math.log10(samples / times) if samples else 0.0), longest


def sound_problem(path):
    """What is wrong with a clip (an animal sound, a voice or an effect): it
    clips, a burst stands out of it, or it starts at full level at once
    (manifest's limits); None if nothing."""
    try:
        loudest, level = loudness.loudest_window(path)
    except RuntimeError:
        return None  # reported as not decoding
    factor, run = flatness(path)
    if factor > manifest.MAX_FLAT_FACTOR or run > manifest.MAX_FLAT_RUN:
        return "clipped: flat factor %.1f, %d samples at its peak in a row" % (factor, run)
    if loudest - level > manifest.MAX_BURST_LU:
        return "its loudest 100 ms are %.1f LU above its loudness" % (loudest - level)
    rise = loudness.onset_ms(path)
    if rise < manifest.MIN_ONSET_MS:
        return "reaches its full level %d ms after it starts" % rise
    return None


def sound_problems(pack, cat):
    """Every clip of the pack by sound_problem, and an animal's second sound
    is not the first one again from its start (a copy, a shorter cut or a
    pitched copy: the same loudness envelope as the first one's beginning)."""
    import numpy as np
    names = sorted(set(manifest.all_clips(cat)))
    paths = {}
    for c in names:
        for ext in (".ogg", ".wav"):
            if os.path.isfile(os.path.join(pack, c + ext)):
                paths[c] = os.path.join(pack, c + ext)
                break
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        found = dict(zip(paths, pool.map(sound_problem, paths.values())))
    problems = ["clip %s: %s" % (c, found[c]) for c in names if found.get(c)]
    for e in cat:
        first, second = manifest.animal_sound_clips(e)
        if first not in paths or second not in paths:
            continue
        a, b = envelope(paths[first]), envelope(paths[second])
        n = min(len(a), len(b))
        if n >= 5 and a[:n].std() > 1e-4 and b[:n].std() > 1e-4 and np.corrcoef(a[:n], b[:n])[0, 1] > 0.98:
            problems.append("clip %s: the start of %s again" % (second, first))
    return problems


def alike_button_problems(pack, cat):
    """Catalogue buttons of two animals that a child cannot tell apart: drawn
    on white at 32x32 px, their mean difference per channel under 0.05 (one
    icon recoloured a little, or two icons of one shape and colour; the
    distinct buttons of the pack differ by 0.07 or more)."""
    import numpy as np
    from PIL import Image
    drawn_on_white = []
    for e in cat:
        name = manifest.animal_pictures(e)[0]
        try:
            im = Image.open(os.path.join(pack, name + ".png")).convert("RGBA").resize((32, 32), Image.LANCZOS)
        except (OSError, ValueError):
            continue  # reported as a picture problem
        a = np.asarray(im).astype("float64") / 255.0
        drawn_on_white.append((e["image1"], name, a[..., :3] * a[..., 3:] + (1.0 - a[..., 3:])))
    problems = []
    for i, (a, na, pa) in enumerate(drawn_on_white):
        for b, nb, pb in drawn_on_white[i + 1:]:
            if a != b and np.abs(pa - pb).mean() < 0.05:
                problems.append("picture %s: looks like the button of %s" % (nb, a))
    return problems


def pack_size(root):
    total = 0
    for d, _, files in os.walk(root):
        for f in files:
            total += os.path.getsize(os.path.join(d, f))
    return total
