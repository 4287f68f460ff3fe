#!/usr/bin/python3
"""Serves the web game's site on 127.0.0.1: the right types for WebAssembly, the manifest and the
pack, compressed where that helps (the site's Brotli copy NAME.br where it has one and the
browser takes Brotli, else gzip), revalidated on every load so that a new build is seen at once
(the service worker keeps the offline copy)."""
import argparse
import gzip
import http.server
import io
import os
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".ogg": "audio/ogg",
    ".wav": "audio/wav",
    ".txt": "text/plain; charset=utf-8",
    ".bin": "application/octet-stream",
}
COMPRESS = {".html", ".js", ".json", ".wasm", ".webmanifest", ".txt", ".bin", ".wav"}


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)
    compressed = {}  # path -> (mtime, gzipped bytes)
    lock = threading.Lock()

    def log_message(self, fmt, *args):
        if os.environ.get("ANIMALS_SERVE_LOG"):
            super().log_message(fmt, *args)

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        ext = os.path.splitext(path)[1]
        brotli = path + ".br"
        if ("br" in self.headers.get("Accept-Encoding", "") and os.path.isfile(path)
                and os.path.isfile(brotli) and os.path.getmtime(brotli) >= os.path.getmtime(path)):
            return self.send_encoded(path, ext, "br", brotli)
        if (ext not in COMPRESS or "gzip" not in self.headers.get("Accept-Encoding", "")
                or not os.path.isfile(path)):
            return super().send_head()
        mtime = os.path.getmtime(path)
        with self.lock:
            hit = self.compressed.get(path)
        if not hit or hit[0] != mtime:
            with open(path, "rb") as f:
                hit = (mtime, gzip.compress(f.read(), 6))
            with self.lock:
                self.compressed[path] = hit
        return self.send_encoded(path, ext, "gzip", None, hit[1])

    def send_encoded(self, path, ext, encoding, source, body=None):
        """Answers with `body` (or the file `source`), encoded as `encoding`."""
        if body is None:
            with open(source, "rb") as f:
                body = f.read()
        mtime = os.path.getmtime(path)
        etag = '"%x-%x-%s"' % (int(mtime * 1000), len(body), encoding)
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("ETag", etag)
        self.end_headers()
        return io.BytesIO(body)


class Server(http.server.ThreadingHTTPServer):
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A browser that gives up on an answer (a page closed, a fetch timed out) is no error.
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--port", type=int, default=8080)
    a = ap.parse_args()
    handler = lambda *args, **kw: Handler(*args, directory=a.root, **kw)
    try:
        server = Server(("127.0.0.1", a.port), handler)
    except OSError as e:
        print("error: cannot serve on 127.0.0.1:%d: %s" % (a.port, e.strerror), file=sys.stderr)
        sys.exit(1)
    print("Serving the game at http://127.0.0.1:%d/ (Ctrl+C stops)" % server.server_address[1],
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
