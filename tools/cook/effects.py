"""The game's effects, synthesised with sox (notes, sequences, mixes, applause).
"""

import array
import os
import random
import wave

from jobs import RATE, SOX, run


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
