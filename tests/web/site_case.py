"""What the site's browser tests share: one headless Chromium with a fresh profile under the
release build's tree, the site served on 127.0.0.1, and the page's helpers."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, serve, wait_for  # noqa: E402

WORDS = "P12"  # a fixed palette, so that the menus show the same current values everywhere
ESC = "\x1b"


def device(width, height, scale=1, touch=False):
    """A screen for SiteCase.emulate: its size in CSS pixels, device pixels to a CSS pixel, and
    whether it is a phone's touch screen."""
    return {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": touch}


PHONE = device(390, 844, 3, touch=True)
DESKTOP = device(1280, 800)


class Paths:
    """The site's folder and the release build's, set by test_site.py's command line, and the
    folder where the audits' npm packages (axe-core, Lighthouse) are installed."""
    site = None
    release = None
    audits = os.environ.get("SITE_AUDITS_DIR") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "audits")


def desktop_screen(keys, words=WORDS):
    """The text screen the desktop generator shows after `keys`."""
    return subprocess.run([os.path.join(Paths.release, "tests", "desktop_screen"), words, keys],
                          check=True, capture_output=True, timeout=60).stdout.decode("cp437")


def widen(component):
    return (min(component, 63) * 255 + 31) // 63


def expected_picture(bld, plt):
    """The RGBA bytes that a pair shows on the canvas."""
    palette = plt[7:7 + 768]
    out = bytearray()
    for index in bld[7:7 + 64000]:
        out += bytes(widen(c) for c in palette[3 * index:3 * index + 3]) + b"\xff"
    return bytes(out)


def render(*arguments, cwd):
    subprocess.run([os.path.join(Paths.release, "render", "render"), *arguments], cwd=cwd,
                   check=True, timeout=60, capture_output=True)


def run_record(record, cwd):
    """Runs a saved picture's .txt record with the release build's render in `cwd`."""
    env = dict(os.environ, PATH=os.path.join(Paths.release, "render") + os.pathsep +
               os.environ["PATH"])
    subprocess.run(["sh", "-c", record], cwd=cwd, env=env, check=True, timeout=60,
                   capture_output=True)


class SiteCase(unittest.TestCase):
    """One browser and one server for the class; a work folder in the build tree."""

    @classmethod
    def setUpClass(cls):
        os.makedirs(os.path.join(Paths.release, "web-test"), exist_ok=True)
        cls.work = tempfile.mkdtemp(dir=os.path.join(Paths.release, "web-test"))
        cls.server = serve(Paths.site)
        cls.url = cls.server.__enter__()
        cls.browser = cls.new_browser("profile")
        cls.downloads = os.path.join(cls.work, "downloads")
        os.makedirs(cls.downloads)
        cls.browser.call("Page.setDownloadBehavior", behavior="allow",
                         downloadPath=cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.__exit__(None, None, None)
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def new_browser(cls, name):
        """Another browser with a fresh profile of its own."""
        return Browser(os.path.join(cls.work, name))

    # ---- the device ----

    def emulate(self, metrics):
        """The browser as a device of that screen (device()), with touch on a phone's."""
        self.browser.call("Emulation.setDeviceMetricsOverride", **metrics)
        self.browser.call("Emulation.setTouchEmulationEnabled", enabled=metrics["mobile"],
                          maxTouchPoints=5 if metrics["mobile"] else 1)

    def end_emulation(self):
        self.browser.call("Emulation.setTouchEmulationEnabled", enabled=False)
        self.browser.call("Emulation.clearDeviceMetricsOverride")

    # ---- the page ----

    def open_page(self, page="index.html", words=WORDS, tab=None):
        tab = tab or self.browser
        tab.navigate(self.url + page + ("?" + words if words else ""))
        self.wait_until_running(tab)

    @staticmethod
    def wait_until_running(tab):
        wait_for(lambda: tab.evaluate("!!(window.Module && Module.page && Module.page.running)"),
                 20, "the program to start")

    def wait_until_drawing(self, tab=None):
        tab = tab or self.browser
        wait_for(lambda: tab.evaluate("performance.getEntriesByName('first-drawn').length"), 20,
                 "a drawn picture")

    def canvas(self, tab=None):
        """The canvas as [width, height, RGBA bytes]."""
        width, height, data = (tab or self.browser).evaluate(
            "(() => { const c = document.getElementById('screen');"
            " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            " return [c.width, c.height, Array.from(d).join(',')]; })()")
        return width, height, bytes(int(v) for v in data.split(","))

    def screen_text(self, tab=None):
        return (tab or self.browser).evaluate(
            "document.getElementById('screen-text').textContent")

    def status(self, tab=None):
        return (tab or self.browser).evaluate("document.getElementById('status').textContent")

    def mode(self, tab=None):
        return (tab or self.browser).evaluate("document.body.dataset.mode")

    def wait_for_text(self, expected, what, tab=None):
        try:
            wait_for(lambda: self.screen_text(tab) == expected, 20, what)
        except TimeoutError:
            self.assertEqual(expected, self.screen_text(tab), what)

    def saved_names(self, tab=None):
        return (tab or self.browser).evaluate(
            "Array.from(document.querySelectorAll('#pictures li')).map(li => li.dataset.name)")

    def save_picture(self, tab=None):
        """S while a pattern is drawn; the name that the list gains."""
        tab = tab or self.browser
        before = set(self.saved_names(tab))
        self.wait_until_drawing(tab)
        tab.type_text("s")
        added = wait_for(lambda: set(self.saved_names(tab)) - before, 20,
                         "the saved picture's name")
        self.assertEqual(1, len(added), (sorted(before), sorted(added)))
        return added.pop()

    def pause(self, tab=None):
        """Space, then the end of the pattern: the picture stands still. The tab comes to the
        front first: a browser slows the timers of a tab that is out of sight."""
        tab = tab or self.browser
        tab.call("Page.bringToFront")
        self.wait_until_drawing(tab)
        done = tab.evaluate("Module._webPatternsCompleted()")
        tab.type_text(" ")
        wait_for(lambda: tab.evaluate("Module._webPatternsCompleted()") > done, 20,
                 "the end of the pattern")

    def folder_file(self, path, tab=None):
        """A file of the page's own folder, as bytes."""
        data = (tab or self.browser).evaluate(
            "Array.from(FS.readFile(%r)).join(',')" % path)
        return bytes(int(v) for v in data.split(",")) if data else b""

    def stored_keys(self, tab=None):
        """The keys of the pictures' lasting storage (IndexedDB)."""
        return (tab or self.browser).evaluate("""new Promise((resolve, reject) => {
            const open = indexedDB.open('/pictures');
            open.onerror = () => reject(open.error);
            open.onsuccess = () => {
              const db = open.result;
              if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve([]); return; }
              const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
              keys.onsuccess = () => { db.close(); resolve(keys.result.map(String)); };
            };
          })""", awaited=True)

    def download(self, name, extension, selector=None):
        path = os.path.join(self.downloads, name + "." + extension)
        if os.path.exists(path):
            os.remove(path)
        selector = selector or "#pictures li[data-name=\"%s\"]" % name
        self.browser.evaluate("document.querySelector('%s .download-%s').click()"
                              % (selector.replace("'", "\\'"), extension))
        wait_for(lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"), 20,
                 "the download of " + name + "." + extension)
        with open(path, "rb") as f:
            return f.read()

    def rect(self, selector, tab=None):
        """The element's box in CSS pixels: left, top, right, bottom."""
        return (tab or self.browser).evaluate(
            "(() => { const r = document.querySelector(%r).getBoundingClientRect();"
            " return [r.left, r.top, r.right, r.bottom]; })()" % selector)

    def tap(self, x, y, tab=None):
        tab = tab or self.browser
        tab.call("Input.dispatchTouchEvent", type="touchStart",
                 touchPoints=[{"x": x, "y": y}])
        tab.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def tap_element(self, selector, tab=None):
        left, top, right, bottom = self.rect(selector, tab)
        self.tap((left + right) / 2, (top + bottom) / 2, tab)

    def click(self, x, y, tab=None):
        tab = tab or self.browser
        for kind in ("mousePressed", "mouseReleased"):
            tab.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                     clickCount=1)
