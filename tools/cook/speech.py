"""Spoken clips: cut to their words, spoken by SVOX Pico or espeak-ng, and the
voices recorded by people.
"""

import os
import sys

import manifest
import pico
import sources
import voice_edges
from jobs import FINISH, HERE, RATE, SOX, SPEAK_PITCH, SPEAK_SPEED, SPEECH, TRIM_HEAD, TRIM_TAIL, run, source_file
from sounds import clip_job, read_pcm, write_pcm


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
