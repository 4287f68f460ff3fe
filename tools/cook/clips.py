"""The pack's record of its clips (clips.json in the pack's root): for every clip file its sample
rate, channels, length in frames and size in bytes, so that the game learns a clip's length
without opening it (it opens the file once, to play it). The game takes an entry only for a file
of that size; any other clip it reads itself.

The length is what the game's readers give: for Ogg Vorbis the granule position of the stream's
last page, for WAV the frames of the data chunk that the file holds.
"""
import json
import os
import struct

RECORD = "clips.json"
VERSION = 1


def ogg_info(data):
    """(rate, channels, frames) of an Ogg Vorbis file's bytes, or None. The length is the granule
    position of the last page that says a believable one, as the game reads it (oggPagesLength in
    src/platform/storage/resources.cpp): a page where sound ends, whose position is not less than the one
    before it (unless it is the stream's last page, where readers cut the sound off) and no more
    than the stream's packets can hold (each at most half a long block)."""
    if len(data) < 27 or not data.startswith(b"OggS"):
        return None
    segs = data[26]
    head = 27 + segs
    packet = data[head:head + 30]
    if len(packet) < 30 or packet[:7] != b"\x01vorbis":
        return None
    channels = packet[11]
    rate = struct.unpack_from("<I", packet, 12)[0]
    long_bits = packet[28] >> 4
    if not 6 <= long_bits <= 13:
        return None
    half_block = 1 << (long_bits - 1)
    serial = struct.unpack_from("<I", data, 14)[0]
    # The pages one after the other (a search for "OggS" could find it inside a page's body).
    pos, packets, length = 0, 0, -1
    while pos + 27 <= len(data) and data[pos:pos + 4] == b"OggS" and data[pos + 4] == 0:
        n = data[pos + 26]
        lacing = data[pos + 27:pos + 27 + n]
        end = pos + 27 + n + sum(lacing)
        if len(lacing) < n or end > len(data):
            break
        flags = data[pos + 5]
        granule = struct.unpack_from("<q", data, pos + 6)[0]
        page_serial = struct.unpack_from("<I", data, pos + 14)[0]
        pos = end
        if page_serial != serial:
            continue
        packets += sum(1 for v in lacing if v < 255)
        last = flags & 4
        if packets > 3 and 0 <= granule <= (packets - 3) * half_block and (granule >= length or last):
            length = granule
        if last:
            break
    if length < 0:
        return None
    return rate, channels, length


def wav_info(data):
    """(rate, channels, frames) of a WAV file's bytes, or None."""
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        return None
    pos, fmt = 12, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = pos + 8
        if cid == b"fmt " and size >= 16 and body + 16 <= len(data):
            fmt = struct.unpack_from("<HHIIHH", data, body)
        elif cid == b"data" and fmt:
            channels, rate, bits = fmt[1], fmt[2], fmt[5]
            if channels <= 0 or bits < 8:
                return None
            have = min(size, len(data) - body)
            return rate, channels, have // (channels * (bits // 8))
        pos = body + size + (size & 1)
    return None


def clip_info(path):
    """{"rate", "channels", "frames", "bytes"} of the clip file `path`, or None."""
    read = ogg_info if path.endswith(".ogg") else wav_info if path.endswith(".wav") else None
    if not read:
        return None
    with open(path, "rb") as f:
        data = f.read()
    info = read(data)
    if not info:
        return None
    rate, channels, frames = info
    return {"rate": rate, "channels": channels, "frames": frames, "bytes": len(data)}


def clip_files(pack):
    """The clip files of `pack`, as paths relative to it ("Music/cat1.ogg"), sorted."""
    out = []
    for d, _, names in os.walk(pack):
        for n in names:
            if n.endswith((".ogg", ".wav")):
                out.append(os.path.relpath(os.path.join(d, n), pack).replace(os.sep, "/"))
    return sorted(out)


def record(pack):
    """The record of every clip of `pack` (what clips.json holds)."""
    clips = {}
    for rel in clip_files(pack):
        info = clip_info(os.path.join(pack, rel))
        if info:
            clips[rel] = info
    return {"version": VERSION, "clips": clips}


def write(pack):
    """Writes `pack`'s record (only when it changed, so that an unchanged pack keeps its file)."""
    text = json.dumps(record(pack), ensure_ascii=False, sort_keys=True, separators=(",", ":")) + "\n"
    path = os.path.join(pack, RECORD)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def read(pack):
    """The record of `pack` as written, or None when it has none or it cannot be read."""
    try:
        with open(os.path.join(pack, RECORD), encoding="utf-8") as f:
            r = json.load(f)
    except (OSError, ValueError):
        return None
    return r if isinstance(r, dict) and isinstance(r.get("clips"), dict) else None
