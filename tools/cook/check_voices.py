"""The pack's voices against its CREDITS: a source for every name voice and
description, people's recordings counted, spoken words' edges, the
information panel's descriptions, and no recording serving two animals.
"""

import hashlib
import math
import os
import re
import subprocess

import manifest
import voice_edges
from check_files import CREDIT_LINE, SYNTH_SECTIONS
from check_pictures import credit_sources

def read_credits(text):
    """Output file -> (package heading, source, (w, h) or None) from CREDITS:
    the last source it lists for each output."""
    return {out: srcs[-1][:3] for out, srcs in credit_sources(text).items()}


def credit_problems(pack, cat, credits):
    """The CREDITS rules for animal sounds and picture variants."""
    problems = []
    owner = {}    # recording source -> animal
    hashes = {}   # pack clip hash -> animal
    for e in cat:
        animal = e["image1"]
        for clip in manifest.animal_sound_clips(e):
            out = clip + ".ogg"
            c = credits.get(out)
            if not c:
                problems.append("CREDITS: no source for %s" % out)
                continue
            section, src, _ = c
            if section.startswith(SYNTH_SECTIONS) or not src.endswith((".ogg", ".wav", ".flac")):
                problems.append("CREDITS: %s comes from %s (%s), not a recording" % (out, src, section))
            if owner.setdefault(src, animal) != animal:
                problems.append("CREDITS: %s serves both %s and %s" % (src, owner[src], animal))
            try:
                with open(os.path.join(pack, out), "rb") as f:
                    h = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                continue
            if hashes.setdefault(h, animal) != animal:
                problems.append("clip %s: the same recording as one of %s" % (clip, hashes[h]))
    return problems


def is_recording(credit):
    section, src, _ = credit
    return not section.startswith(SYNTH_SECTIONS) and src.endswith((".ogg", ".wav", ".flac"))


def voice_problems(cat, credits):
    """(problems, recorded name voices per language): every name voice and
    spoken description has a source in CREDITS, and enough name voices are
    people's recordings."""
    problems = []
    recorded = {lang: 0 for lang in manifest.RECORDED_NAME_SHARE}
    for e in cat:
        spoken = [(c, lang) for c, _, lang in manifest.animal_name_clips(e)]
        for n, (clip, lang) in enumerate(spoken + manifest.animal_description_clips(e)):
            c = credits.get(clip + ".ogg")
            if not c:
                problems.append("CREDITS: no source for %s.ogg" % clip)
            elif n < len(spoken) and lang in recorded and is_recording(c):
                recorded[lang] += 1
    for lang, share in manifest.RECORDED_NAME_SHARE.items():
        need = math.ceil(share * len(cat) - 1e-9)
        if recorded[lang] < need:
            problems.append("name voices in %s: %d of %d are people's recordings, fewer than %d"
                            % (lang, recorded[lang], len(cat), need))
    return problems, recorded


# ---------------------------------------------------------------- spoken words

def spoken_clips(cat):
    """(clip, language, kind) of every spoken clip: kind "names",
    "descriptions", "praise" (praise and reproach) or "questions"."""
    out = []
    for e in cat:
        out += [(c, lang, "names") for c, _, lang in manifest.animal_name_clips(e)]
        out += [(c, lang, "descriptions") for c, lang in manifest.animal_description_clips(e)]
    for kind, words in manifest.PROMPT_WORDS.items():
        out += [(manifest.prompt_clip(kind, lang), lang, "praise" if kind in ("praise", "retry") else "questions")
                for lang in words]
    return out


def edge_problem(path):
    """Why the words of the spoken clip at `path` start or end too far from
    its edges, or None."""
    try:
        e = voice_edges.edges(path)
    except subprocess.CalledProcessError:
        return None  # reported as not decoding
    if e is None:
        return "silent"
    lead, tail = e
    why = []
    if lead > voice_edges.MAX_LEAD_IN + 1e-6:
        why.append("%.0f ms before its first word (at most %.0f)" % (lead * 1000, voice_edges.MAX_LEAD_IN * 1000))
    if tail > voice_edges.MAX_TAIL + 1e-6:
        why.append("%.0f ms after its last word (at most %.0f)" % (tail * 1000, voice_edges.MAX_TAIL * 1000))
    return ", ".join(why) or None


def edge_problems(pack, cat, pool):
    """Spoken clips whose words do not reach near their edges."""
    def one(clip):
        p = next((p for p in (os.path.join(pack, clip + ext) for ext in (".ogg", ".wav")) if os.path.isfile(p)), None)
        if p is None:
            return None  # reported as missing
        why = edge_problem(p)
        return "clip %s: %s" % (clip, why) if why else None
    return [r for r in pool.map(one, sorted({c for c, _, _ in spoken_clips(cat)})) if r]


def panel_problems(pack, cat, credits, cuts=()):
    """The spoken description says what the information panel shows: a
    description recorded for a stamp comes with that stamp's text, and a
    name voice that is the whole recording of a description says no more
    words than the name (`cuts`: the name voices cut from a longer one)."""
    problems = []
    for e in cat:
        t = manifest.animal_text(e)
        names = {lang: (c, member) for c, member, lang in manifest.animal_name_clips(e)}
        for clip, lang in manifest.animal_description_clips(e):
            said = credits.get(clip + ".ogg")
            if not said or not is_recording(said):
                continue
            text = t if lang == "en" else manifest.text_variant(t, lang)
            shown = credits.get(text + ".txt")
            stamp = re.sub(r"_desc(_[a-z]+)?\.ogg$", ".txt", said[1])
            if not shown or shown[1] != stamp:
                problems.append("%s.ogg says %s, but the panel shows %s" % (
                    clip, said[1], shown[1] if shown else "a text of no credited source"))
                continue
            # A name voice that is the whole of this recording says what the panel shows: no more
            # words than the name (a spelling of its own may differ).
            name_clip, member = names[lang]
            if credits.get(name_clip + ".ogg", (None, None))[1] == said[1] and name_clip + ".ogg" not in cuts:
                try:
                    with open(os.path.join(pack, text + ".txt"), encoding="utf-8") as f:
                        words = f.read()
                except OSError:
                    continue
                if len(bare(words).split()) > len(bare(e[member]).split()):
                    problems.append("%s.ogg says more than the name: %r" % (name_clip, words.strip()))
    return problems


CUT_NOTE = " (the name cut at "


def cut_names(text):
    """The clips CREDITS marks as a name cut from a longer recording."""
    return {out.split(" (")[0] for line in text.splitlines() if CREDIT_LINE.match(line)
            for out in line.split(" -> ", 1)[1].split(", ") if CUT_NOTE in " " + out}


def bare(text):
    """A name or description without its article, final stop, case and accents that vary."""
    t = text.strip().rstrip(".!।").strip().lower().replace("ё", "е")
    for a in ("a", "an", "the", "un", "una", "el", "la", "une", "le", "ein", "eine", "der", "die", "das",
              "एक", "isang", "ang", "seekor"):
        if t.startswith(a + " "):
            return t[len(a) + 1:].strip()
    return t


def people_voices(cat, credits):
    """Language -> kind -> [people's recordings, clips] of the spoken clips."""
    count = {}
    for clip, lang, kind in spoken_clips(cat):
        n = count.setdefault(lang, {}).setdefault(kind, [0, 0])
        n[1] += 1
        c = credits.get(clip + ".ogg")
        if c and is_recording(c):
            n[0] += 1
    return count


def envelope(path):
    """Loudness envelope of a clip: RMS of 20 ms frames at 8 kHz."""
    import numpy as np
    p = subprocess.run(["sox", "-V1", path, "-t", "f32", "-c", "1", "-r", "8000", "-"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    x = np.frombuffer(p.stdout, dtype="<f4")
    n = len(x) // 160
    return np.sqrt((x[:n * 160].reshape(n, 160).astype("float64") ** 2).mean(axis=1))


def same_recording_problems(pack, cat):
    """Animal sounds of two animals that are one recording encoded twice:
    the same length (within 2 %) and the same loudness envelope (correlation
    over 0.95; distinct recordings of the pack stay under 0.75).  Files with
    the same bytes are reported by credit_problems already."""
    import numpy as np
    clips = []
    for e in cat:
        for clip in manifest.animal_sound_clips(e):
            path = os.path.join(pack, clip + ".ogg")
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).digest()
                clips.append((e["image1"], clip, digest, envelope(path)))
    problems = []
    for i, (a, ca, ha, ea) in enumerate(clips):
        for b, cb, hb, eb in clips[i + 1:]:
            n = min(len(ea), len(eb))
            if a == b or ha == hb or n < 5 or abs(len(ea) - len(eb)) > max(1, 0.02 * n):
                continue
            if ea[:n].std() > 1e-4 and eb[:n].std() > 1e-4 and np.corrcoef(ea[:n], eb[:n])[0, 1] > 0.95:
                problems.append("clip %s: sounds like the same recording as %s" % (cb, ca))
    return problems
