"""Reads Qt resource files (.rcc): a header, a tree of folder and file
nodes, a table of names and the file data, all big-endian.

    header   "qres", version, tree offset, data offset, names offset
             (version 3 adds a flags word)
    node     name offset (u32), flags (u16: 1 zlib, 2 folder, 4 zstd), then
             for a folder child count (u32) and first child index (u32), for
             a file locale and country (u16 each) and data offset (u32);
             version 2 and later add a last-modified time (u64)
    name     length in UTF-16 units (u16), hash (u32), UTF-16BE text
    data     length (u32) and the bytes; zlib data starts with the
             uncompressed length (u32) before the stream
"""

import struct
import zlib

FOLDER, ZLIB, ZSTD = 2, 1, 4


class RccError(ValueError):
    pass


class Rcc:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        self.path = path
        d = self.data
        if len(d) < 20 or d[:4] != b"qres":
            raise RccError("%s: not a Qt resource file" % path)
        self.version, self.tree, self.payload, self.names = struct.unpack(">IIII", d[4:20])
        if self.version not in (1, 2, 3):
            raise RccError("%s: unknown version %d" % (path, self.version))
        self.node_size = 14 if self.version == 1 else 22
        self._files = None

    def _u(self, fmt, pos):
        try:
            return struct.unpack_from(fmt, self.data, pos)
        except struct.error:
            raise RccError("%s: cut short at %d" % (self.path, pos)) from None

    def _name(self, off):
        (n,) = self._u(">H", self.names + off)
        start = self.names + off + 6
        return self.data[start:start + 2 * n].decode("utf-16-be")

    def _walk(self, index, prefix, out, depth=0):
        if depth > 64:
            raise RccError("%s: folders nested too deep" % self.path)
        pos = self.tree + index * self.node_size
        name_off, flags = self._u(">IH", pos)
        name = self._name(name_off) if index else ""
        path = prefix + name
        if flags & FOLDER:
            count, first = self._u(">II", pos + 6)
            for child in range(first, first + count):
                self._walk(child, path + "/" if path else "", out, depth + 1)
        else:
            (off,) = self._u(">I", pos + 10)
            out[path] = (flags, self.payload + off)

    def files(self):
        """Path inside the resource file -> (flags, data position)."""
        if self._files is None:
            self._files = {}
            self._walk(0, "", self._files)
        return self._files

    def read(self, path):
        """The bytes of the file at `path` (as listed by files())."""
        try:
            flags, pos = self.files()[path]
        except KeyError:
            raise RccError("%s: no file %s" % (self.path, path)) from None
        (n,) = self._u(">I", pos)
        body = self.data[pos + 4:pos + 4 + n]
        if len(body) != n:
            raise RccError("%s: %s is cut short" % (self.path, path))
        if flags & ZSTD:
            raise RccError("%s: %s is zstd-compressed, which this reader does not decode" % (self.path, path))
        if flags & ZLIB:
            (size,) = struct.unpack(">I", body[:4])
            body = zlib.decompress(body[4:])
            if len(body) != size:
                raise RccError("%s: %s unpacks to %d bytes, not %d" % (self.path, path, len(body), size))
        return body
