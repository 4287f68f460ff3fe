#!/usr/bin/python3
"""Lays out the web game's site: the page shell, the WebAssembly module, the boot bundle (the
game's data, its fonts, its texts and the pack's index: what the module needs before its first
frame) and the asset pack, whose files the game fetches while it runs.

The pack's index lists every file with its size and a hash of its contents (checked before a
file is used or kept) and, for clips, their rate, channels and length (so the game can time a
sound before it has arrived), in the order the game's data first names it: the scene's own
pictures and sounds first, then the catalogue's animals in catalogue order. `early` counts the
files of the first screens and the first catalogue page, which a page that saves data fetches
ahead; the rest it fetches only when the game asks for them.

The site's pack is made for the web from the cooked one (webpack.py): photographs as JPEG,
cut-out photographs as 256-colour PNG, clips re-encoded at a lower bit rate, fonts cut down to the
characters the game's texts use.
"""
import argparse
import hashlib
import html
import json
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "cook"))
import clips  # noqa: E402  (a clip's rate, channels and length as the game reads them)
import webpack  # noqa: E402

# Hex digits of each file's SHA-256 kept in the index (64 bits: a file damaged or of another
# build passes for the right one once in 10^19; the index is downloaded before the first frame,
# and 32 digits made it a third larger).
HASH_HEX = 16

FONTS = [
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
]


def fetch_order(assets, files, scene_text, catalogue):
    """Sorts pack files: named in the scene first (by first mention), then per catalogue entry."""
    def stem(rel):
        return os.path.splitext(rel)[0]

    rank = {}
    for rel in files:
        at = scene_text.find('"%s"' % stem(rel))
        if at >= 0:
            rank[rel] = (0, at, rel)
    for k, entry in enumerate(catalogue):
        names = {v for v in entry.values() if isinstance(v, str)}
        for rel in files:
            if rel in rank:
                continue
            base = os.path.basename(stem(rel))
            root = re.sub(r"\d+$", "", base)
            if base in names or root in names:
                kind = 0 if rel.endswith((".png", ".jpg")) else 1
                rank[rel] = (1, k, kind, rel)
    ordered = sorted(files, key=lambda r: rank.get(r, (2, r)))
    early = sum(1 for r in ordered if r in rank and (rank[r][0] == 0 or rank[r][1] < FIRST_PAGE))
    return ordered, early


# The catalogue entries of the first page.
FIRST_PAGE = 12

# Where the page's own texts go: shell.js's table (replaced whole), index.html's texts of the
# default language and its words for a browser without JavaScript.
PAGE_TEXTS_MARK = "/* @PAGE_TEXTS@ */ {default: 'en', texts: {}, lang: {}}"
NO_JAVASCRIPT_MARK = "@NO_JAVASCRIPT@"
TEXT_MARK = re.compile(r"@TEXT:([a-z_]+)@")


def page_texts(data):
    """The page's own texts from the game's texts (DATA/texts.json): the table shell.js reads
    (each language's texts by the page's `lang`, the default language's `lang`, and the `lang` of
    each of the game's codes), the default language's texts and every language's (page's `lang`,
    words without JavaScript), the default first."""
    with open(os.path.join(data, "texts.json"), encoding="utf-8") as f:
        doc = json.load(f)
    languages = doc["languages"]
    default = next(lang for lang in languages if lang["code"] == doc["default"])
    table = {
        "default": default["page"],
        "texts": {lang["page"]: {k: v for k, v in lang["page_texts"].items() if k != "no_javascript"}
                  for lang in languages},
        "lang": {lang["code"]: lang["page"] for lang in languages},
    }
    others = [(lang["page"], lang["page_texts"]["no_javascript"]) for lang in languages if lang is not default]
    no_script = [(default["page"], default["page_texts"]["no_javascript"])] + others
    return table, default["page_texts"], no_script


def game_texts(data, work):
    """DATA/texts.json as the module reads it, without the page's own texts (they are in the
    shell): the file written under WORK, whose path is returned."""
    with open(os.path.join(data, "texts.json"), encoding="utf-8") as f:
        doc = json.load(f)
    for lang in doc["languages"]:
        lang.pop("page_texts", None)
    out = os.path.join(work, "texts.json")
    os.makedirs(work, exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, separators=(",", ":"))
    return out


def with_texts(name, text, texts):
    """The shell file `name` with the page's texts written in (they are on the page without a
    further fetch); a mark the file should hold and does not is an error."""
    table, default, no_script = texts
    if name == "shell.js":
        if PAGE_TEXTS_MARK not in text:
            sys.exit("site: shell.js has no place for the page's texts (%s)" % PAGE_TEXTS_MARK)
        text = text.replace(PAGE_TEXTS_MARK, json.dumps(table, ensure_ascii=False, separators=(",", ":")))
    if name == "index.html":
        if NO_JAVASCRIPT_MARK not in text:
            sys.exit("site: index.html has no place for the page's texts (%s)" % NO_JAVASCRIPT_MARK)
        text = text.replace(NO_JAVASCRIPT_MARK, "\n".join(
            '<p lang="%s">%s</p>' % (lang, html.escape(t)) for lang, t in no_script))

        def default_text(m):
            if m.group(1) not in default:
                sys.exit("site: index.html asks for the page text %r, which texts.json lacks" % m.group(1))
            return html.escape(default[m.group(1)])
        text = TEXT_MARK.sub(default_text, text)
    return text


def include_shell_parts(out):
    """Makes the page's one script: each `// @include NAME` line of shell.js is replaced by the
    shell's file NAME (as written out, its version filled in), which is not served on its own."""
    path = os.path.join(out, "shell.js")
    if not os.path.exists(path):
        return
    with open(path, encoding="utf-8") as f:
        text = f.read()
    include = re.compile(r"^// @include ([\w.-]+)\n", re.M)
    names = include.findall(text)

    def part(m):
        with open(os.path.join(out, m.group(1)), encoding="utf-8") as f:
            return f.read()

    with open(path, "w", encoding="utf-8") as f:
        f.write(include.sub(part, text))
    for n in names:
        os.remove(os.path.join(out, n))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True, help="the web build tree")
    ap.add_argument("--assets", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--shell", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--work", help="where the web versions of the pack's files are kept between runs")
    ap.add_argument("--icon", help="the game's icon (SVG)")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--first-screen", action="append", default=[],
                    help="a list of the pictures the first screen draws (paths under the asset root, "
                    "one a line, as `animals --screenshot ... --pictures LIST` writes them): they come "
                    "in the boot bundle, as the web has them")
    a = ap.parse_args()
    work = a.work or os.path.join(a.game, "webpack")

    out = a.out
    os.makedirs(out, exist_ok=True)
    module = os.path.join(a.game, "src", "web")
    for name in ("animals.js", "animals.wasm"):
        shutil.copyfile(os.path.join(module, name), os.path.join(out, name))

    # The pack: every file but the texts and the catalogue (they go in the boot bundle).
    pack_files, boot_pack = [], []
    for dirpath, _, names in os.walk(a.assets):
        for n in names:
            rel = os.path.relpath(os.path.join(dirpath, n), a.assets)
            if rel == "clips.json":
                continue  # the cooked clips' record: the web's clips are its own, in the index
            if rel == "CREDITS":
                continue  # the site's own file (below): the game never reads it
            if rel.startswith("texts/") or rel == "music.json":
                boot_pack.append(rel)
            else:
                pack_files.append(rel)
    with open(os.path.join(a.data, "scene.json"), encoding="utf-8") as f:
        scene_text = f.read()
    with open(os.path.join(a.data, "music.json"), encoding="utf-8") as f:
        catalogue = json.load(f)
    # Each file as the web has it (a photograph becomes NAME.jpg), made once per source.
    web = webpack.make_all(a.assets, pack_files, work, a.jobs)
    pack_files = [web[rel][0] for rel in pack_files]
    source_of = {web[rel][0]: web[rel][1] for rel in web}
    ordered, early = fetch_order(a.assets, pack_files, scene_text, catalogue)

    digest = hashlib.sha256()
    for path in [os.path.join(out, "animals.js"), os.path.join(out, "animals.wasm")] + sorted(
            os.path.join(a.shell, n) for n in os.listdir(a.shell)):
        with open(path, "rb") as f:
            digest.update(f.read())
    if a.icon:  # the icons are part of the build too (the service worker keeps them per build)
        with open(a.icon, "rb") as f:
            digest.update(webpack.ICONS.encode() + f.read())
    entries = []
    pack_out = os.path.join(out, "pack")
    listed = set()
    for rel in ordered:
        src = source_of[rel]
        with open(src, "rb") as f:
            body = f.read()
        e = {"path": rel, "bytes": len(body), "sha256": hashlib.sha256(body).hexdigest()[:HASH_HEX]}
        info = clips.clip_info(src)
        if info:
            e["rate"], e["channels"], e["frames"] = info["rate"], info["channels"], info["frames"]
        entries.append(e)
        dst = os.path.join(pack_out, rel)
        listed.add(os.path.normpath(dst))
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        if not os.path.exists(dst) or os.path.getsize(dst) != len(body) or \
                os.path.getmtime(dst) < os.path.getmtime(src):
            shutil.copyfile(src, dst)
        digest.update(rel.encode() + body)
    # Files of an earlier build that the pack no longer has (a photograph once a PNG) go.
    for dirpath, _, names in os.walk(pack_out):
        for n in names:
            if os.path.normpath(os.path.join(dirpath, n)) not in listed:
                os.remove(os.path.join(dirpath, n))

    # The boot bundle: one file of concatenated contents, and its table.
    boot = []
    for n in sorted(os.listdir(a.data)):
        if n == "texts.json":
            boot.append(("/data/" + n, game_texts(a.data, work)))
        elif n.endswith(".json"):
            boot.append(("/data/" + n, os.path.join(a.data, n)))
    for rel in sorted(boot_pack):
        boot.append(("/pack/" + rel, os.path.join(a.assets, rel)))
    # The first screen's pictures, so that it is whole when the module first draws it (the pack
    # loader takes a file that is here as arrived; the index still lists it, with its hash).
    first = []
    for listing in a.first_screen:
        with open(listing, encoding="utf-8") as f:
            for rel in (ln.strip() for ln in f):
                if rel and rel in web and web[rel][0] not in first:
                    first.append(web[rel][0])
                elif rel and rel not in web:
                    print("site: %s (first screen) is not in the pack" % rel, file=sys.stderr)
    for rel in first:
        boot.append(("/pack/" + rel, source_of[rel]))
    # The fonts, cut down to the characters of the game's texts.
    texts = webpack.game_characters([a.data, a.assets, os.path.join(os.path.dirname(a.data), "src")])
    for font in FONTS:
        if os.path.exists(font):
            boot.append((font, webpack.subset_font(font, texts, work)))
    blob = bytearray()
    table = []
    for target, src in boot:
        with open(src, "rb") as f:
            b = f.read()
        table.append({"path": target, "offset": len(blob), "bytes": len(b)})
        blob += b
    digest.update(bytes(blob))
    version = digest.hexdigest()[:12]
    index = json.dumps({"version": version, "early": early, "files": entries},
                       ensure_ascii=False, separators=(",", ":")).encode()
    table.append({"path": "/pack/index.json", "offset": len(blob), "bytes": len(index)})
    blob += index
    with open(os.path.join(out, "boot.bin"), "wb") as f:
        f.write(blob)
    with open(os.path.join(out, "boot.json"), "w") as f:
        json.dump({"version": version, "files": table}, f)

    # The page shell, with the version and the page's texts filled in (the service worker keeps
    # one copy per version).
    page = page_texts(a.data)
    for n in os.listdir(a.shell):
        src = os.path.join(a.shell, n)
        dst = os.path.join(out, n)
        if n.endswith((".html", ".js", ".webmanifest")):
            with open(src, encoding="utf-8") as f:
                text = with_texts(n, f.read().replace("@VERSION@", version), page)
            with open(dst, "w", encoding="utf-8") as f:
                f.write(text)
        else:
            shutil.copyfile(src, dst)
    if a.icon:
        webpack.icons(a.icon, out, work)
    include_shell_parts(out)
    # The pack's sources and licences, with how the site's files differ from the cooked ones:
    # beside the page (not in the boot bundle, which every first visit downloads).
    with open(os.path.join(a.assets, "CREDITS"), "rb") as f:
        credits = f.read() + webpack.CREDITS_NOTE.encode()
    with open(os.path.join(out, "CREDITS"), "wb") as f:
        f.write(credits)
    # The module, its script and the boot bundle (what comes before the first frame) also as
    # Brotli at its best, which the server sends to browsers that take it.
    for n in ("animals.wasm", "animals.js", "boot.bin"):
        webpack.brotli_copy(os.path.join(out, n), work)
    total = sum(e["bytes"] for e in entries)
    site = sum(os.path.getsize(os.path.join(d, n)) for d, _, ns in os.walk(out) for n in ns
               if not n.endswith(".br"))
    first_bytes = sum(os.path.getsize(source_of[rel]) for rel in first)
    print("site: %s (version %s): %d KB in all (besides the Brotli copies); module %d KB, boot %d KB "
          "(%d first-screen pictures, %d KB), pack %d files, %d KB" % (
              out, version, site // 1024, os.path.getsize(os.path.join(out, "animals.wasm")) // 1024,
              len(blob) // 1024, len(first), first_bytes // 1024, len(entries), total // 1024), file=sys.stderr)


if __name__ == "__main__":
    main()
