"""The site served as a static host serves it (web/serve_site.py, which `./dev web` and these
tests use): compressed where the browser takes it, with validators that let a browser keep
its copy, and cache lifetimes that never let a kept copy outlive a new build."""

import gzip
import os
import shutil
import urllib.error
import urllib.request

from browser import serve
from site_case import Paths, SiteCase


def fetch(url, **headers):
    try:
        with urllib.request.urlopen(urllib.request.Request(url, headers=headers)) as answer:
            return answer.status, dict(answer.headers), answer.read()
    except urllib.error.HTTPError as error:
        return error.code, dict(error.headers), error.read()


class Serving(SiteCase):

    def test_files_are_compressed_validated_and_asked_for_again(self):
        site = os.path.join(self.work, "site-served")
        shutil.copytree(Paths.site, site)
        with serve(site) as url:
            for name, packed, cache in [
                    ("index.html", True, "no-cache"), ("viewer.html", True, "no-cache"),
                    ("kaleidoscope.js", True, "no-cache"), ("kaleidoscope.wasm", True, "no-cache"),
                    ("site.css", True, "no-cache"), ("sw.js", True, "no-cache"),
                    ("manifest.webmanifest", True, "no-cache"),
                    ("icon-192.png", False, "public, max-age=86400")]:
                with self.subTest(name=name):
                    with open(os.path.join(site, name), "rb") as f:
                        content = f.read()
                    status, headers, body = fetch(url + name, **{"Accept-Encoding": "gzip"})
                    self.assertEqual(200, status)
                    self.assertEqual(cache, headers["Cache-Control"])
                    self.assertEqual("gzip" if packed else None, headers.get("Content-Encoding"))
                    self.assertEqual(content, gzip.decompress(body) if packed else body)
                    if packed:
                        self.assertLess(len(body), len(content))
                    # Without gzip the file as it is; with its tag, no body at all.
                    self.assertEqual(content, fetch(url + name)[2])
                    status, _, body = fetch(url + name, **{"Accept-Encoding": "gzip",
                                                           "If-None-Match": headers["ETag"]})
                    self.assertEqual((304, b""), (status, body))
            self.assertEqual("text/html; charset=utf-8", fetch(url)[1]["Content-Type"])
            self.assertEqual("application/wasm",
                             fetch(url + "kaleidoscope.wasm")[1]["Content-Type"])
            # A changed file gets a new tag; nothing outside the site is served.
            _, before, _ = fetch(url + "site.css")
            with open(os.path.join(site, "site.css"), "a") as f:
                f.write("/* changed */\n")
            status, after, _ = fetch(url + "site.css", **{"If-None-Match": before["ETag"]})
            self.assertEqual(200, status)
            self.assertNotEqual(before["ETag"], after["ETag"])
            for path in ("../CMakeLists.txt", "%2e%2e/CMakeLists.txt", "nothing.js"):
                self.assertEqual(404, fetch(url + path)[0], path)
