#!/usr/bin/env python3
"""Checks a cooked asset pack:  check_pack.py PACK_DIR [--scene data/scene.json]

Exits non-zero with a list of problems unless the pack holds every resource
the catalogue (PACK/music.json), manifest.py and the scene file can name,
each one usable: pictures are PNGs whose data decodes and that are no larger
than they are drawn: card pictures 1080 px, page backgrounds 1920 px,
catalogue button pictures and every
picture the scene places the side the scene draws them at (drawn.py, rounded
up to a multiple of 8 px, as the cook does), the rest (stretched plates,
full-screen pictures, pictures shown only from code) 512 px;
clips are Ogg Vorbis or WAV (mono/stereo, 44.1/48 kHz) that sox decodes, that
last 0.2 to 6 s, measure within 1 LU of the target loudness and do not clip;
texts (and their language variants) are non-empty UTF-8.

CREDITS must name the source of every animal sound and picture variant
("  SOURCE [(WxH)] -> OUTPUT [(NOTE)], ..." lines under "== PACKAGE"
headings): each sound variant comes from a recording (not the speech
synthesiser) and no recording serves two animals.  Every card picture,
fitted in a box of --card-box px (WxH, or N for a square; the card on a
1920x1080 screen),
is drawn at most 1.5 times its own pixels and those of any photograph it is
made of (a photograph keeps its source's proportions; a cut-out set on a
backdrop gives the scale it was placed at as its NOTE, "x1.50"), and an
animal's two pictures are neither the same nor one the other mirrored.
Every clip (animal sounds, voices and effects) has no more than 4 samples
at its peak in a row and a flat factor of at most 2, its loudest 100 ms at
most 7 LU above its loudness, and takes at least 20 ms to rise to its
level; an animal's second sound is not the first one's start again.  Every
spoken name and description has a
source in CREDITS too, and in each language of manifest.RECORDED_NAME_SHARE
at least that share of the name voices are people's recordings (not
espeak-ng or Pico).  Every spoken clip's words begin within 100 ms of its
start and end within 200 ms of its end (voice_edges); a description recorded
for a stamp is shown with that stamp's text, and a name voice that is the
whole recording of a description says no more words than the name.  The
summary counts people's voices per language for names, descriptions, praise
and questions.

Every text of the scene that has translations has them in all eight
languages.  With --game, the game's headless runner plays through the
quizzes, the card and the information panel once per language, and no clip
that speaks another language may be played (manifest.clip_language).
Needs the standard library, numpy, PIL and sox.
"""

import argparse
import hashlib
import json
import math
import re
import os
import shutil
import struct
import subprocess
import sys
import zlib
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import clips  # noqa: E402
import drawn  # noqa: E402
import loudness  # noqa: E402
import manifest  # noqa: E402
import voice_edges  # noqa: E402

CATALOGUE_MEMBERS = {
    "image1", "string1", "string1_EN", "string1_ES", "string1_FR", "string1_DE",
    "string1_HI", "string1_FI", "string1_IN", "music", "text1", "skrit",
}
MAX_PACK_MB = 40
DEFAULT_SCENE = os.path.join(HERE, "..", "..", "data", "scene.json")
PNG_SIG = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # PNG colour type -> samples per pixel


def check_catalogue(cat):
    problems = []
    if not isinstance(cat, list) or not cat:
        return ["music.json: not a non-empty JSON array"]
    for i, e in enumerate(cat):
        if not isinstance(e, dict):
            problems.append("music.json[%d]: not an object" % i)
            continue
        keys = set(e)
        if keys != CATALOGUE_MEMBERS:
            problems.append("music.json[%d]: members missing %s, unexpected %s" % (
                i, sorted(CATALOGUE_MEMBERS - keys), sorted(keys - CATALOGUE_MEMBERS)))
            continue
        for k in CATALOGUE_MEMBERS - {"skrit"}:
            if not isinstance(e[k], str) or not e[k].strip():
                problems.append("music.json[%d].%s: not a non-empty string" % (i, k))
        if not isinstance(e["skrit"], bool):
            problems.append("music.json[%d].skrit: not a boolean" % i)
    return problems


def scene_pictures(scene):
    """Picture names the scene file mentions: any string starting with "ui/"
    or "Sprites/", and strings under "picture"/"pictures"/"sprite"/"sprites"."""
    found = set()

    def walk(v, key=None):
        if isinstance(v, dict):
            for k, x in v.items():
                walk(x, k)
        elif isinstance(v, list):
            for x in v:
                walk(x, key)
        elif isinstance(v, str):
            if v.startswith(("ui/", "Sprites/")) or (
                    key in ("picture", "pictures", "sprite", "sprites") and v):
                name = v[:-4] if v.endswith(".png") else v
                found.add(name if name.startswith("Sprites/") else "Sprites/" + name)
    walk(scene)
    return sorted(found)


def png_size(path):
    """(width, height) from a PNG's header, or None."""
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError:
        return None
    if not head.startswith(PNG_SIG) or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def png_problem(path, max_side=manifest.MAX_PICTURE_SIDE):
    """None if `path` is a PNG whose chunks and pixel data decode and whose
    longer side is within `max_side` (a number, or a function of the
    picture's width and height giving one), else the reason."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return str(e)
    if not data.startswith(PNG_SIG):
        return "not a PNG"
    pos, idat, ihdr = 8, [], None
    while True:
        if pos + 8 > len(data):
            return "damaged: cut short before IEND"
        length, ctype = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = data[pos + 8 + length:pos + 12 + length]
        if len(body) != length or len(crc) != 4 or zlib.crc32(ctype + body) != struct.unpack(">I", crc)[0]:
            return "damaged %s chunk" % ctype.decode("latin-1")
        if ctype == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif ctype == b"iCCP":
            # The game draws every picture as sRGB and ignores profiles (libpng warns of some).
            return "carries a colour profile (its pixels belong in sRGB)"
        elif ctype == b"IDAT":
            idat.append(body)
        elif ctype == b"IEND":
            break
        pos += 12 + length
    if not ihdr or not idat:
        return "no IHDR or no image data"
    w, h, depth, ctype, _, _, interlace = ihdr
    if w == 0 or h == 0:
        return "empty picture"
    most = max_side(w, h) if callable(max_side) else max_side
    if max(w, h) > most:
        return "%dx%d is larger than %d px" % (w, h, most)
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        return "pixel data does not decode (%s)" % e
    if ctype not in CHANNELS:
        return "unknown colour type %d" % ctype
    if not interlace:
        row = (w * CHANNELS[ctype] * depth + 7) // 8 + 1
        if len(raw) != row * h:
            return "pixel data is %d bytes, %dx%d needs %d" % (len(raw), w, h, row * h)
    return None


def clip_problem(path):
    try:
        info = subprocess.run(["soxi", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        dec = subprocess.run(["sox", "-V1", path, "-n", "stat"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=60)
    except subprocess.TimeoutExpired:
        return "sox took too long to read it"
    if info.returncode != 0 or dec.returncode != 0:
        return "does not decode: " + (info.stderr + dec.stderr).decode("utf-8", "replace").strip()[:200]
    fields = {}
    for line in info.stdout.decode("utf-8", "replace").splitlines():
        k, sep, v = line.partition(":")
        if sep:
            fields[k.strip()] = v.strip()
    stat = {}
    for line in dec.stderr.decode("utf-8", "replace").splitlines():
        k, sep, v = line.partition(":")
        if sep:
            stat[k.strip()] = v.strip()
    try:
        dur = float(stat["Length (seconds)"])
    except (KeyError, ValueError):
        return "sox gives no length"
    if path.endswith(".ogg") and "Vorbis" not in fields.get("Sample Encoding", ""):
        return "not Ogg Vorbis (%s)" % fields.get("Sample Encoding", "?")
    if fields.get("Channels") not in ("1", "2"):
        return "%s channels" % fields.get("Channels", "?")
    if fields.get("Sample Rate") not in ("44100", "48000"):
        return "sample rate %s" % fields.get("Sample Rate", "?")
    if not manifest.CLIP_MIN_S <= dur <= manifest.CLIP_MAX_S:
        return "lasts %.3f s, not %.1f to %.1f s" % (dur, manifest.CLIP_MIN_S, manifest.CLIP_MAX_S)
    peak = loudness.peak_db(path)
    if peak > manifest.PEAK_MAX_DB:
        return "peaks at %.2f dBFS, over %.1f dBFS (clips)" % (peak, manifest.PEAK_MAX_DB)
    level = loudness.lufs(path)
    if abs(level - manifest.TARGET_LUFS) > manifest.LOUDNESS_TOLERANCE:
        return "loudness %.1f LUFS, not within %.1f LU of %.1f LUFS" % (
            level, manifest.LOUDNESS_TOLERANCE, manifest.TARGET_LUFS)
    return None


def soxi_values(flag, pack, rels):
    """`soxi FLAG` of each clip `rels` of `pack` (ints; None where sox cannot read one)."""
    out = []
    for i in range(0, len(rels), 200):
        part = rels[i:i + 200]
        p = subprocess.run(["soxi", flag] + [os.path.join(pack, r) for r in part],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
        lines = p.stdout.decode("utf-8", "replace").split()
        if p.returncode != 0 or len(lines) != len(part):
            out += [None] * len(part)  # one file sox cannot read: each is asked alone below
            continue
        out += [int(v) if v.isdigit() else None for v in lines]
    return out


def record_problems(pack):
    """The pack's record of its clips (clips.py) must list every clip file and no other, each with
    its size and with the rate, channels and length sox reads from it."""
    rec = clips.read(pack)
    if rec is None:
        return ["%s: missing or not a record of clips" % clips.RECORD]
    listed = rec["clips"]
    files = clips.clip_files(pack)
    problems = ["%s: lists %s, which the pack does not have" % (clips.RECORD, rel)
                for rel in sorted(set(listed) - set(files))]
    # A clip the cook cannot read is left out of the record (the game reads it itself, and the
    # clip's own check says what is wrong with it).
    problems += ["%s: does not list %s" % (clips.RECORD, rel) for rel in files
                 if rel not in listed and clips.clip_info(os.path.join(pack, rel))]
    rels = [rel for rel in files if rel in listed]
    sox = {}
    for key, flag in (("rate", "-r"), ("channels", "-c"), ("frames", "-s")):
        values = soxi_values(flag, pack, rels)
        for rel, v in zip(rels, values):
            if v is None:
                v = soxi_values(flag, pack, [rel])[0]
            sox.setdefault(rel, {})[key] = v
    for rel in rels:
        e = listed[rel]
        if not isinstance(e, dict):
            problems.append("%s: %s: not an object" % (clips.RECORD, rel))
            continue
        size = os.path.getsize(os.path.join(pack, rel))
        want = dict(sox[rel], bytes=size)
        for key in ("rate", "channels", "frames", "bytes"):
            if e.get(key) != want[key]:
                problems.append("%s: %s: %s %s, the file has %s" % (
                    clips.RECORD, rel, key, e.get(key), want[key]))
    return problems


def text_problem(path):
    try:
        with open(path, "rb") as f:
            body = f.read().decode("utf-8")
    except (OSError, UnicodeDecodeError) as e:
        return "unreadable as UTF-8 (%s)" % e
    return None if body.strip() else "empty"


CREDIT_LINE = re.compile(r"^  (\S.*?)(?: \((\d+)x(\d+)\))? -> (.+)$")
SYNTH_SECTIONS = ("espeak-ng", "sox", "libttspico")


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


# ---------------------------------------------------------------- card pictures

CREDIT_OUTPUT = re.compile(r"^(.+?)(?: \((.+)\))?$")
CREDIT_SCALE = re.compile(r"^x([0-9.]+)$")


def credit_sources(text):
    """Output file -> every source CREDITS gives it, as (package heading,
    source, (w, h) or None, the scale it was placed at or None)."""
    found, section = {}, ""
    for line in text.splitlines():
        if line.startswith("== "):
            section = line[3:].strip()
            continue
        m = CREDIT_LINE.match(line)
        if not m:
            continue
        src, w, h, outs = m.groups()
        size = (int(w), int(h)) if w else None
        for out in outs.split(", "):
            name, note = CREDIT_OUTPUT.match(out.strip()).groups()
            scale = CREDIT_SCALE.match(note or "")
            found.setdefault(name, []).append((section, src, size, float(scale.group(1)) if scale else None))
    return found


RASTER = (".png", ".webp", ".jpg")


def picture_problems(pack, cat, sources, box=manifest.CARD_BOX):
    """The card pictures (variants 1 and 2: the card, the information panel
    and the quizzes) drawn fitted in a box of `box` (w, h) px: none is drawn larger
    than MAX_UPSCALE times its own pixels, nor than that times the pixels of
    a photograph it is made of (CREDITS gives the source's size, and for a
    cut-out set on a backdrop the scale it was placed at); a photograph
    keeps its source's proportions."""
    problems = []
    most = manifest.MAX_UPSCALE + 0.01
    for e in cat:
        for pic in manifest.animal_pictures(e)[1:]:
            out = pic + ".png"
            srcs = sources.get(out)
            if not srcs:
                problems.append("CREDITS: no source for %s" % out)
                continue
            got = png_size(os.path.join(pack, out))
            if not got:
                continue
            w, h = got
            fit = min(box[0] / w, box[1] / h)
            where = "%dx%d px box" % box
            if fit > most:
                problems.append("picture %s: %dx%d is drawn %.2f times its size in a %s" % (pic, w, h, fit, where))
            photos = [x for x in srcs if x[1].endswith(RASTER)]
            for _, src, size, placed in photos:
                if not size:
                    problems.append("CREDITS: %s comes from %s, a picture of unknown size" % (out, src))
                    continue
                sw, sh = size
                if placed is None:
                    if len(srcs) > 1:
                        problems.append("CREDITS: %s is made of %s and more, without the scale it was placed at"
                                        % (out, src))
                        continue
                    if abs(w * sh - h * sw) > max(sw, sh):   # more than a pixel of rounding
                        problems.append("picture %s: %dx%d does not keep the proportions of its source %dx%d"
                                        % (pic, w, h, sw, sh))
                    placed = max(w / sw, h / sh)
                if fit * placed > most:
                    problems.append("picture %s: its source %s (%dx%d) is drawn %.2f times its size in a %s"
                                    % (pic, src, sw, sh, fit * placed, where))
    return problems


def mirrored_problems(pack, cat):
    """An animal's two card pictures must differ: neither the same picture
    nor one the other flipped left to right (compared small and grey, so
    that another size or encoding of one picture still counts as it)."""
    from PIL import Image, ImageOps
    problems = []
    for e in cat:
        pics = manifest.animal_pictures(e)[1:]
        try:
            a, b = (Image.open(os.path.join(pack, p + ".png")).convert("L").resize((64, 48), Image.BILINEAR)
                    for p in pics)
        except (OSError, ValueError):
            continue   # a missing or broken picture is reported on its own

        def differ(x, y):
            return sum(abs(p - q) for p, q in zip(x.getdata(), y.getdata())) / (64 * 48)
        if differ(a, b) < MIRROR_DIFFERENCE:
            problems.append("picture %s: the same picture as %s" % (pics[1], pics[0]))
        elif differ(ImageOps.mirror(a), b) < MIRROR_DIFFERENCE:
            problems.append("picture %s: the mirror image of %s" % (pics[1], pics[0]))
    return problems


# Mean difference of grey levels (0-255) under which two small copies are one picture.
MIRROR_DIFFERENCE = 6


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


def translation_problems(scene):
    """Texts of the scene with translations that lack one of the languages."""
    problems = []

    def walk(v, name=None):
        if isinstance(v, dict):
            name = v.get("name", name)
            t = v.get("text")
            if isinstance(t, dict) and t.get("translations"):
                tr = t["translations"]
                missing = [lang for lang in manifest.LANGS
                           if not isinstance(tr.get(lang), str) or not tr[lang].strip()]
                if missing:
                    problems.append("scene: text of %s has no translation in %s" % (name, ", ".join(missing)))
            for x in v.values():
                walk(x, name)
        elif isinstance(v, list):
            for x in v:
                walk(x, name)
    walk(scene)
    return problems


# The headless run of play_languages: a language chosen, both where-is-it
# modes answered, guess-the-sound and guess-the-picture questions answered on
# every button of the page, the card's picture touched, the information panel
# opened, and the repeat button.
PLAY_SCRIPT = """call ChangeLng {lang}
call StartGame
wait 2
call StartProverkaNew
call StartProv1
wait 3
click ImProv0
wait 6
click ImProv1
wait 6
click ImProv2
wait 6
call Povtori
wait 2
call StartProv2
wait 3
click ImProv3
wait 6
click ImProv0
wait 6
hide PnProverNew
{guesses}click Level3
wait 2
click Level3
call ClickAnimal
wait 2
call ClickAnimal
wait 2
call ShowPesnia
wait 5
"""
PLAYED = re.compile(r"^\[[0-9.]+\] (?:music_src|audio_src) play (Music/.+)$")


def play_languages(game, pack, cat):
    """Plays the game once per language with the headless runner `game`;
    returns problems: clips that speak another language than the one chosen,
    and a language whose praise, reproach or name voices were never heard."""
    problems = []
    guesses = "".join("call Start_UgadaiZvuk %d\nwait 2\nclick Level%d\nwait 6\n"
                      "call Start_UgadaiKartinku\nwait 1\nclick Level%d\nwait 6\n" % (1 + k % 2, k, (k + 5) % 12)
                      for k in range(12))
    for lang in manifest.LANGS:
        script = PLAY_SCRIPT.format(lang=lang, guesses=guesses)
        try:
            r = subprocess.run([game, "--headless", "--assets", pack, "--system-language", lang, "-"],
                               input=script, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               timeout=300)
        except (OSError, subprocess.TimeoutExpired) as e:
            return problems + ["%s: cannot run the game: %s" % (game, e)]
        if r.returncode != 0:
            problems.append("%s: the run in %s ends with status %d: %s" % (game, lang, r.returncode, r.stderr.strip()[:200]))
            continue
        played = [m.group(1) for m in map(PLAYED.match, r.stdout.splitlines()) if m]
        wrong = sorted({c for c in played if manifest.clip_language(cat, c) not in (None, lang)})
        if wrong:
            problems.append("game in %s plays clips of other languages: %s" % (lang, ", ".join(wrong)))
        for kind in ("praise", "retry", "where", "who_says", "who_pictured"):
            if manifest.prompt_clip(kind, lang) not in played:
                problems.append("game in %s: %s never played" % (lang, manifest.prompt_clip(kind, lang)))
        if not any(manifest.clip_language(cat, c) == lang and "_golos" in c for c in played):
            problems.append("game in %s: no name voice played" % lang)
    return problems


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


def check(pack, scene_path=None, game=None, card_box=manifest.CARD_BOX):
    """Returns (problems, summary line); `game` is the game's binary, whose
    headless runner then plays in every language; `card_box` is the (w, h) of
    the square the card pictures are drawn in on a 1920x1080 screen."""
    problems = []
    try:
        with open(os.path.join(pack, "music.json"), encoding="utf-8") as f:
            cat = json.load(f)
    except (OSError, ValueError) as e:
        return ["music.json: %s" % e], None
    problems += check_catalogue(cat)
    if problems:
        return problems, None

    pictures = manifest.all_pictures(cat)
    sizes = None  # where the scene draws its pictures
    if scene_path and os.path.exists(scene_path):
        try:
            with open(scene_path, encoding="utf-8") as f:
                scene = json.load(f)
            pictures += scene_pictures(scene)
            sizes = drawn.Drawn(scene)
            problems += translation_problems(scene)
        except (OSError, ValueError) as e:
            problems.append("%s: %s" % (scene_path, e))
    pictures = sorted(set(pictures))
    clips = sorted(set(manifest.all_clips(cat)))
    texts = sorted(set(manifest.all_texts(cat)))

    if not shutil.which("sox") or not shutil.which("soxi"):
        return problems + ["sox is not installed (apt-get install sox libsox-fmt-all)"], None

    backgrounds = {"Sprites/ui/" + n for n in manifest.BACKGROUNDS}
    buttons, cards = set(), set()
    for e in cat:
        pics = manifest.animal_pictures(e)
        buttons.add(pics[0])
        cards.update(pics[1:])

    def limit(name):
        """The largest side picture `name` may have, given its width and height."""
        if name in cards:
            return manifest.CARD_PICTURE_SIDE
        if name in backgrounds:
            return max(manifest.BACKGROUND_SIZE)

        def most(w, h):
            side = None
            if sizes:
                side = sizes.button_side(w, h) if name in buttons else sizes.side(name, w, h)
            return manifest.MAX_PICTURE_SIDE if side is None else drawn.cooked_side(side, math.inf)
        return most

    def one_picture(name):
        p = os.path.join(pack, name + ".png")
        if not os.path.isfile(p):
            return "picture %s: missing (%s.png)" % (name, name)
        why = png_problem(p, limit(name))
        return "picture %s: %s" % (name, why) if why else None

    def one_clip(name):
        for ext in (".ogg", ".wav"):
            p = os.path.join(pack, name + ext)
            if os.path.isfile(p):
                why = clip_problem(p)
                return "clip %s: %s" % (name, why) if why else None
        return "clip %s: missing (%s.ogg)" % (name, name)

    def one_text(name):
        for p in (os.path.join(pack, name), os.path.join(pack, name + ".txt")):
            if os.path.isfile(p):
                why = text_problem(p)
                return "text %s: %s" % (name, why) if why else None
        return "text %s: missing (%s or %s.txt)" % (name, name, name)

    # Language variants of the descriptions, where the pack has them.
    variants = [manifest.text_variant(t, lang) for t in texts for lang in manifest.TEXT_LANGS
                if os.path.isfile(os.path.join(pack, manifest.text_variant(t, lang) + ".txt"))]

    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        results = list(pool.map(one_picture, pictures)) + list(pool.map(one_clip, clips)) \
            + list(pool.map(one_text, texts + variants))
        results += edge_problems(pack, cat, pool)
    problems += [r for r in results if r]

    recorded, people = {}, {}
    try:
        with open(os.path.join(pack, "CREDITS"), encoding="utf-8") as f:
            credits_text = f.read()
        credits = read_credits(credits_text)
        problems += credit_problems(pack, cat, credits)
        problems += picture_problems(pack, cat, credit_sources(credits_text), card_box)
        voices, recorded = voice_problems(cat, credits)
        problems += voices
        problems += panel_problems(pack, cat, credits, cut_names(credits_text))
        people = people_voices(cat, credits)
    except OSError:
        problems.append("CREDITS: missing")
    problems += mirrored_problems(pack, cat)
    problems += sound_problems(pack, cat)
    problems += same_recording_problems(pack, cat)
    problems += alike_button_problems(pack, cat)
    problems += record_problems(pack)
    if game:
        problems += play_languages(game, pack, cat)
    mb = pack_size(pack) / 1e6
    if mb > MAX_PACK_MB:
        problems.append("pack is %.1f MB, over %d MB" % (mb, MAX_PACK_MB))
    summary = "pack ok: %d pictures, %d clips, %d texts (+%d in other languages), %.1f MB" % (
        len(pictures), len(clips), len(texts), len(variants), mb)
    if recorded:
        summary += "; name voices recorded by people: " + ", ".join(
            "%s %d/%d" % (lang, n, len(cat)) for lang, n in recorded.items())
    if people:
        summary += "\npeople's voices (names, descriptions, praise, questions): " + "; ".join(
            "%s %s" % (lang, " ".join("%d/%d" % tuple(k[kind]) for kind in ("names", "descriptions", "praise", "questions")))
            for lang, k in people.items())
    return problems, summary


def box_size(text):
    """(w, h) of "WxH", or of "N" as a square."""
    m = re.fullmatch(r"(\d+)(?:x(\d+))?", text)
    if not m:
        raise argparse.ArgumentTypeError("not WxH or N: %r" % text)
    return int(m.group(1)), int(m.group(2) or m.group(1))


def main():
    ap = argparse.ArgumentParser(description="Check a cooked asset pack.")
    ap.add_argument("pack")
    ap.add_argument("--scene", default=DEFAULT_SCENE,
                    help="scene file whose picture names must exist too (default: data/scene.json)")
    ap.add_argument("--game", help="the game's binary: play it headless in every language and check "
                                   "that it speaks only the language chosen")
    ap.add_argument("--card-box", type=box_size, default=manifest.CARD_BOX,
                    help="WxH (or N, a square) in px of the box the card pictures are drawn in on a 1920x1080 screen "
                         "(default 1250x710)")
    a = ap.parse_args()
    problems, summary = check(a.pack, a.scene, a.game, a.card_box)
    if problems:
        print("pack has %d problems:" % len(problems))
        for p in problems:
            print("  " + p)
        sys.exit(1)
    print(summary)


if __name__ == "__main__":
    main()
