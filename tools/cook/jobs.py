"""The cook's jobs and what they share: a job (output, recipe, build, inputs,
credits), running a command, the settings of every clip and picture, and the
packaged source files a job reads.
"""

import os
import subprocess
import threading

import rcc
import sources


HERE = os.path.dirname(os.path.abspath(__file__))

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
