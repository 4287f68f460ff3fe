"""The pack's files one by one: the catalogue's records, the scene's pictures,
PNGs, clips and the pack's record of them (clips.json), and texts.
"""

import os
import re
import struct
import subprocess
import zlib

import clips
import loudness
import manifest

HERE = os.path.dirname(os.path.abspath(__file__))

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
