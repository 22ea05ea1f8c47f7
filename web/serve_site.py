#!/usr/bin/env python3
"""Serves the built site as a static host serves it: compressed with gzip where the browser
takes it, each answer with a validator (ETag, Last-Modified) and a cache lifetime. The site's
files keep their names from build to build, so the browser is told to ask whether a file
changed before it uses its copy (`no-cache`: a 304 answer costs no body); only the icons,
which change with the project's own icon, may be kept for a day unasked. The service worker
keeps its own copies by its own rules. `./dev web` serves with it, and so do the site's tests.

    serve_site.py SITE_DIR [PORT]    (on 127.0.0.1; port 8000 by default)
"""

import email.utils
import gzip
import http.server
import os
import socketserver
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8", ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json", ".txt": "text/plain; charset=utf-8",
    ".png": "image/png", ".json": "application/json",
}
# PNG is compressed already.
COMPRESSED = {".html", ".css", ".js", ".wasm", ".webmanifest", ".txt", ".json"}
LIFETIMES = {"icon-": "public, max-age=86400"}
ASK_FIRST = "no-cache"


def cache_control(name):
    for prefix, lifetime in LIFETIMES.items():
        if name.startswith(prefix):
            return lifetime
    return ASK_FIRST


class SiteHandler(http.server.BaseHTTPRequestHandler):
    """GET and HEAD of the files of one folder, with no listing and nothing outside it."""
    folder = None
    sent = None  # a list that receives (path, status) for every answer, when it is given
    gzipped = {}  # (path, size, mtime) -> compressed bytes, shared by the server's threads
    lock = threading.Lock()
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(with_body=False)

    def do_GET(self):
        self.answer(with_body=True)

    def answer(self, with_body):
        name = self.path.split("?")[0].split("#")[0].lstrip("/") or "index.html"
        path = os.path.join(self.folder, name)
        extension = os.path.splitext(name)[1]
        if "/" in name or name.startswith(".") or not os.path.isfile(path):
            self.finish_answer(name, 404, {"Content-Type": "text/plain"}, b"not found\n",
                               with_body)
            return
        stat = os.stat(path)
        packed = extension in COMPRESSED and "gzip" in self.headers.get("Accept-Encoding", "")
        tag = '"%x-%x%s"' % (stat.st_size, stat.st_mtime_ns, "-gzip" if packed else "")
        headers = {
            "Content-Type": TYPES.get(extension, "application/octet-stream"),
            "Cache-Control": cache_control(name),
            "ETag": tag,
            "Last-Modified": email.utils.formatdate(stat.st_mtime, usegmt=True),
            "Vary": "Accept-Encoding",
        }
        if self.headers.get("If-None-Match") == tag:
            self.finish_answer(name, 304, headers, b"", False)
            return
        body = self.compressed(path, stat) if packed else self.read(path)
        if packed:
            headers["Content-Encoding"] = "gzip"
        self.finish_answer(name, 200, headers, body, with_body)

    def finish_answer(self, name, status, headers, body, with_body):
        self.send_response(status)
        for key, value in headers.items():
            self.send_header(key, value)
        if status != 304:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if with_body:
            self.wfile.write(body)
        if self.sent is not None:
            self.sent.append((name, status))

    @staticmethod
    def read(path):
        with open(path, "rb") as f:
            return f.read()

    def compressed(self, path, stat):
        key = (path, stat.st_size, stat.st_mtime_ns)
        with self.lock:
            if key not in self.gzipped:
                self.gzipped[key] = gzip.compress(self.read(path), 9, mtime=0)
            return self.gzipped[key]


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def server(folder, port=0, sent=None):
    """A server of `folder` on 127.0.0.1:`port` (0: a free one), not yet serving."""
    handler = type("Handler", (SiteHandler,), {"folder": os.path.abspath(folder), "sent": sent,
                                               "gzipped": {}})
    return Server(("127.0.0.1", port), handler)


if __name__ == "__main__":
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    with server(site, port) as running:
        print("Serving %s on http://127.0.0.1:%d/" % (site, port), flush=True)
        try:
            running.serve_forever()
        except KeyboardInterrupt:
            pass
