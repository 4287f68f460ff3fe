#!/usr/bin/env python3
"""What each part of the web game's module costs: the bytes of code of every function in the
module (its code section, read with the names of the symbol map the link writes beside it),
counted to the library whose archive defines that function, and the data; raw and
Brotli-compressed (each part's code compressed on its own, so the parts add up to a little more
than the module compressed whole).

  module_size.py --game build-web/game --deps DEPS [--json]
  module_size.py --wasm animals.wasm --symbols animals.js.symbols --lib NAME=ARCHIVE... [--json]

With --game (the web build's tree) and --deps (the SDL libraries' prefix, src/web/deps.sh), the
module, its map and the archives are found there and in emscripten's own libraries.
"""
import argparse
import json
import os
import re
import subprocess
import sys

import brotli


def leb(data, pos):
    """An unsigned LEB128 number at `pos`: (value, position after it)."""
    value = shift = 0
    while True:
        b = data[pos]
        pos += 1
        value |= (b & 0x7F) << shift
        shift += 7
        if b < 0x80:
            return value, pos


def sections(data):
    """(id, start, end) of each section of a WebAssembly module."""
    if data[:4] != b"\0asm":
        raise ValueError("not a WebAssembly module")
    pos = 8
    while pos < len(data):
        sid = data[pos]
        size, start = leb(data, pos + 1)
        yield sid, start, start + size
        pos = start + size


def imported_functions(data, start, end):
    count, pos = leb(data, start)
    funcs = 0
    for _ in range(count):
        for _ in range(2):  # module and field names
            n, pos = leb(data, pos)
            pos += n
        kind = data[pos]
        pos += 1
        if kind == 0:  # function: its type index
            _, pos = leb(data, pos)
            funcs += 1
        elif kind == 1:  # table: element type, limits
            pos += 1
            flags, pos = leb(data, pos)
            _, pos = leb(data, pos)
            if flags & 1:
                _, pos = leb(data, pos)
        elif kind == 2:  # memory: limits
            flags, pos = leb(data, pos)
            _, pos = leb(data, pos)
            if flags & 1:
                _, pos = leb(data, pos)
        elif kind == 3:  # global: type, mutability
            pos += 2
        elif kind == 4:  # tag: attribute, type
            pos += 1
            _, pos = leb(data, pos)
    return funcs


def function_bodies(data):
    """The module's function bodies as (function index, bytes), and its data segments' bytes."""
    imports = 0
    bodies, datas = [], b""
    for sid, start, end in sections(data):
        if sid == 2:
            imports = imported_functions(data, start, end)
        elif sid == 10:
            count, pos = leb(data, start)
            for i in range(count):
                size, body = leb(data, pos)
                bodies.append((imports + i, data[body:body + size]))
                pos = body + size
        elif sid == 11:
            datas += data[start:end]
    return bodies, datas


def defined_symbols(archive):
    """The functions an archive defines (its members' text symbols)."""
    out = subprocess.run(["llvm-nm", "--defined-only", "--demangle", "--format=posix", archive],
                         capture_output=True, text=True, check=False).stdout
    names = set()
    for line in out.splitlines():
        # NAME TYPE VALUE SIZE, where a demangled name holds spaces.
        m = re.match(r"^(.*) ([TtWw]) [0-9a-f]+( [0-9a-f]+)?$", line)
        if m:
            names.add(m.group(1))
    return names


def parts(wasm, symbols, libs):
    data = open(wasm, "rb").read()
    names = {}
    for line in open(symbols, encoding="utf-8", errors="replace"):
        index, _, name = line.rstrip("\n").partition(":")
        if index.isdigit():
            # The map writes bytes outside letters, digits and a few signs as \XX.
            names[int(index)] = re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)),
                                       name)
    owner = {}
    # Archives listed first win a symbol that several define (inline functions kept weak).
    for label, archive in libs:
        for s in defined_symbols(archive):
            owner.setdefault(s, label)
    bodies, datas = function_bodies(data)
    code = {}
    for index, body in bodies:
        name = names.get(index, "")
        label = owner.get(name)
        if label is None:
            # Names the link made (thunks, the glue's helpers) or that no archive lists by that
            # spelling.
            label = "other"
        code.setdefault(label, []).append(body)
    rows = []
    for label, chunks in code.items():
        blob = b"".join(chunks)
        rows.append({"part": label, "functions": len(chunks), "bytes": len(blob),
                     "brotli": len(brotli.compress(blob, quality=11))})
    rows.sort(key=lambda r: -r["bytes"])
    rows.append({"part": "data", "functions": 0, "bytes": len(datas),
                 "brotli": len(brotli.compress(datas, quality=11))})
    whole = {"bytes": len(data), "brotli": len(brotli.compress(data, quality=11))}
    return rows, whole


def game_libs(game, deps):
    """NAME=ARCHIVE for the game's own code, the SDL libraries and emscripten's libraries."""
    cache = subprocess.run(["em-config", "CACHE"], capture_output=True, text=True,
                           check=False).stdout.strip() or "/usr/share/emscripten/cache"
    sysroot = os.path.join(cache, "sysroot/lib/wasm32-emscripten")
    web = os.path.join(game, "src/web/CMakeFiles/animals_web.dir")
    specs = [("game", os.path.join(web, "main.cpp.o")),
             ("game", os.path.join(web, "pack_loader.cpp.o")),
             ("game", os.path.join(game, "src/sdl_frontend/libanimals_sdl.a")),
             ("game", os.path.join(game, "libanimals_lib.a")),
             ("stb_vorbis", os.path.join(game, "libanimals_stb_sound.a"))]
    specs += [(n, os.path.join(deps, "lib", f)) for n, f in (
        ("SDL2_ttf", "libSDL2_ttf.a"), ("SDL2_image", "libSDL2_image.a"), ("SDL2", "libSDL2.a"),
        ("HarfBuzz", "libharfbuzz.a"), ("FreeType", "libfreetype.a"))]
    specs += [(n, os.path.join(sysroot, f)) for n, f in (
        ("libc++", "libc++-noexcept.a"), ("libc++", "libc++.a"), ("libc++abi", "libc++abi.a"),
        ("libc", "libc.a"), ("malloc", "libdlmalloc.a"), ("compiler-rt", "libcompiler_rt.a"))]
    return [f"{n}={p}" for n, p in specs if os.path.isfile(p)]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--game", help="the web build's tree")
    ap.add_argument("--deps", help="the SDL libraries' prefix")
    ap.add_argument("--wasm")
    ap.add_argument("--symbols")
    ap.add_argument("--lib", action="append", default=[], help="NAME=ARCHIVE (repeated)")
    ap.add_argument("--json", action="store_true")
    a = ap.parse_args()
    if a.game:
        if not a.deps:
            sys.exit("error: --game needs --deps")
        a.wasm = a.wasm or os.path.join(a.game, "src/web/animals.wasm")
        a.symbols = a.symbols or os.path.join(a.game, "src/web/animals.js.symbols")
        a.lib = game_libs(a.game, a.deps) + a.lib
    if not a.wasm or not a.symbols:
        sys.exit("error: give --game and --deps, or --wasm and --symbols")
    for f in (a.wasm, a.symbols):
        if not os.path.isfile(f):
            sys.exit(f"error: no file {f} (the module is linked with --emit-symbol-map)")
    libs = []
    for spec in a.lib:
        label, _, archive = spec.partition("=")
        if not label or not os.path.isfile(archive):
            sys.exit(f"error: --lib {spec}: not NAME=ARCHIVE of an existing file")
        libs.append((label, archive))
    rows, whole = parts(a.wasm, a.symbols, libs)
    if a.json:
        print(json.dumps({"parts": rows, "module": whole}))
        return
    print(f"module {whole['bytes'] / 1024:.0f} KB, {whole['brotli'] / 1024:.0f} KB with Brotli")
    for r in rows:
        print(f"  {r['part']:<24} {r['bytes'] / 1024:7.0f} KB  {r['brotli'] / 1024:6.0f} KB Brotli"
              f"  ({r['functions']} functions)")


if __name__ == "__main__":
    main()
