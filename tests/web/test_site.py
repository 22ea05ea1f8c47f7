"""The web site in headless Chromium: the generator's page draws, takes keys, shows the same
text screens as the desktop, saves pictures that outlast a reload and that render writes again
byte for byte; the viewer's page shows them.

    test_site.py SITE_DIR RELEASE_BUILD_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, serve, wait_for  # noqa: E402

SITE = RELEASE = None
WORDS = "P12"  # a fixed palette, so that the menus show the same current values everywhere
ESC = "\x1b"


def desktop_screen(keys):
    """The text screen the desktop generator shows after `keys`."""
    return subprocess.run([os.path.join(RELEASE, "tests", "desktop_screen"), WORDS, keys],
                          check=True, capture_output=True, timeout=60).stdout.decode("cp437")


def widen(component):
    return (min(component, 63) * 255 + 31) // 63


class Site(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(os.path.join(RELEASE, "web-test"), exist_ok=True)
        cls.work = tempfile.mkdtemp(dir=os.path.join(RELEASE, "web-test"))
        cls.server = serve(SITE)
        cls.url = cls.server.__enter__()
        cls.browser = Browser(os.path.join(cls.work, "profile"))
        cls.downloads = os.path.join(cls.work, "downloads")
        os.makedirs(cls.downloads)
        cls.browser.call("Page.setDownloadBehavior", behavior="allow",
                         downloadPath=cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.__exit__(None, None, None)
        shutil.rmtree(cls.work, ignore_errors=True)

    # ---- helpers ----

    def open_page(self, page="index.html", words=WORDS, tab=None):
        tab = tab or self.browser
        tab.navigate(self.url + page + ("?" + words if words else ""))
        wait_for(lambda: tab.evaluate("typeof Module.calledRun !== 'undefined' && "
                                      "!!Module.calledRun"), 20, "the program to start")

    def wait_until_drawing(self, tab=None):
        tab = tab or self.browser
        wait_for(lambda: tab.evaluate("performance.getEntriesByName('first-drawn').length"), 20,
                 "a drawn picture")

    def canvas(self):
        """The canvas as [width, height, RGBA bytes]."""
        width, height, data = self.browser.evaluate(
            "(() => { const c = document.getElementById('screen');"
            " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            " return [c.width, c.height, Array.from(d).join(',')]; })()")
        return width, height, bytes(int(v) for v in data.split(","))

    def screen_text(self):
        return self.browser.evaluate("document.getElementById('screen-text').textContent")

    def wait_for_text(self, expected, what):
        try:
            wait_for(lambda: self.screen_text() == expected, 20, what)
        except TimeoutError:
            self.assertEqual(expected, self.screen_text(), what)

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
        self.assertEqual(1, len(added))
        return added.pop()

    def download(self, name, extension):
        path = os.path.join(self.downloads, name + "." + extension)
        self.browser.evaluate("document.querySelector('#pictures li[data-name=\"%s\"] "
                              ".download-%s').click()" % (name, extension))
        wait_for(lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"), 20,
                 "the download of " + name + "." + extension)
        with open(path, "rb") as f:
            return f.read()

    # ---- the generator's page ----

    def test_a_pattern_is_symmetric_and_many_coloured(self):
        self.open_page()
        self.wait_until_drawing()
        # Many colours once some columns are drawn; mirrored at every moment of the drawing.
        colourful = lambda: len({bytes(c[i:i + 3]) for c in [self.canvas()[2]]
                                 for i in range(0, len(c), 4)}) >= 8
        wait_for(colourful, 20, "a many-coloured picture")
        width, height, rgba = self.canvas()
        self.assertEqual((320, 200), (width, height))
        pixel = lambda x, y: rgba[4 * (y * width + x):4 * (y * width + x) + 3]
        for y in range(height):
            for x in range(width):
                self.assertEqual(pixel(x, y), pixel(width - 1 - x, y), (x, y))
                self.assertEqual(pixel(x, y), pixel(x, height - 1 - y), (x, y))
        colours = {pixel(x, y) for y in range(height) for x in range(width)}
        self.assertGreaterEqual(len(colours), 8)

    def test_text_screens_match_the_desktop(self):
        # Help, the colour menu with a typed answer, the options menu with answers given
        # and kept: each as the desktop shows it after the same keys.
        for keys in ["h", "c6\r", "o\r-2\r"]:
            with self.subTest(keys=keys):
                self.open_page()
                self.wait_until_drawing()
                self.browser.type_text(keys)
                self.wait_for_text(desktop_screen(keys), "the screen after " + repr(keys))

    def test_the_screen_keeps_the_keys_the_browser_would_take(self):
        self.open_page()
        self.assertTrue(self.browser.evaluate("document.activeElement.id === 'screen'"))
        self.browser.evaluate("window.kept = []; document.addEventListener('keydown', e => "
                              "kept.push([e.code, e.defaultPrevented]))")
        self.wait_until_drawing()
        # F1 is H: the help screen. The keys after it are commands of their own.
        self.browser.key("F1", "F1", windows_code=112)
        self.wait_for_text(desktop_screen("h"), "the help screen after F1")
        for code, key, vk in [("ArrowUp", "ArrowUp", 38), ("Backspace", "Backspace", 8),
                              ("AltLeft", "Alt", 18)]:
            self.browser.key(code, key, windows_code=vk)
        self.assertEqual([["F1", True], ["ArrowUp", True], ["Backspace", True],
                          ["AltLeft", True]], self.browser.evaluate("kept"))
        # Alt+Enter and a double-click each toggle full screen.
        self.browser.key("Enter", "Enter", "\r", modifiers=1, windows_code=13)
        wait_for(lambda: self.browser.evaluate("!!document.fullscreenElement"), 10,
                 "full screen after Alt+Enter")
        self.browser.evaluate("document.getElementById('screen').dispatchEvent("
                              "new MouseEvent('dblclick', {bubbles: true}))")
        wait_for(lambda: self.browser.evaluate("!document.fullscreenElement"), 10,
                 "the window again after a double-click")

    def test_space_and_r_cycle_the_colours(self):
        self.open_page()
        self.wait_until_drawing()
        done = self.browser.evaluate("Module._webPatternsCompleted()")
        self.browser.type_text(" ")
        # Paused once the pattern is done: the picture stands still.
        wait_for(lambda: self.browser.evaluate("Module._webPatternsCompleted()") > done, 20,
                 "the end of the pattern")
        first = wait_for(lambda: self._still_picture(), 20, "the paused picture")
        self.browser.type_text("r")
        wait_for(lambda: self.canvas()[2] != first, 10, "the colours to turn")

    def _still_picture(self):
        """The canvas when it stays the same over a few frames of the page, else None."""
        a = self.canvas()[2]
        self.browser.evaluate("new Promise(r => requestAnimationFrame(() => "
                              "requestAnimationFrame(() => requestAnimationFrame(r))))",
                              awaited=True)
        return a if a == self.canvas()[2] else None

    def test_saved_pictures_last_and_render_writes_them_again(self):
        self.open_page()
        name = self.save_picture()
        # The next save after a reload takes the next name: none is used twice.
        self.open_page()
        self.assertIn(name, self.saved_names())
        second = self.save_picture()
        self.assertNotEqual(name, second)

        files = {ext: self.download(name, ext) for ext in ("bld", "plt", "txt", "png")}
        self.assertEqual(64007, len(files["bld"]))
        self.assertEqual(777, len(files["plt"]))
        redraw = os.path.join(self.work, "redraw")
        os.makedirs(redraw)
        command = files["txt"].decode()
        if "--palette-file" in command:
            with open(os.path.join(redraw, name + ".plt"), "wb") as f:
                f.write(files["plt"])
        env = dict(os.environ, PATH=os.path.join(RELEASE, "render") + os.pathsep +
                   os.environ["PATH"])
        subprocess.run(["sh", "-c", command], cwd=redraw, env=env, check=True, timeout=60,
                       capture_output=True)
        for ext in ("bld", "plt"):
            with open(os.path.join(redraw, name + "." + ext), "rb") as f:
                self.assertEqual(f.read(), files[ext], name + "." + ext)
        subprocess.run([os.path.join(RELEASE, "render", "render"), "--from", name, "--png",
                        "render.png"], cwd=redraw, check=True, timeout=60, capture_output=True)
        with open(os.path.join(redraw, "render.png"), "rb") as f:
            self.assertEqual(f.read(), files["png"], "the PNG download")

        # The viewer's page shows it by name, pixel for pixel in its colours.
        self.open_page("viewer.html", name)
        wait_for(lambda: self.browser.evaluate("document.body.dataset.mode") == "graphics", 20,
                 "the viewer's picture")
        self.assertEqual(self._expected_picture(files), self.canvas()[2])

        # And a pair picked from the disk.
        picked = os.path.join(self.work, "picked")
        os.makedirs(picked)
        for ext in ("bld", "plt"):
            with open(os.path.join(picked, "mine." + ext), "wb") as f:
                f.write(files[ext])
        self.browser.type_text(" ")
        wait_for(lambda: self.browser.evaluate("document.body.dataset.mode") == "text", 20,
                 "the viewer's prompt")
        node = self.browser.call("DOM.getDocument")["root"]["nodeId"]
        picker = self.browser.call("DOM.querySelector", nodeId=node, selector="#picker")
        self.browser.call("DOM.setFileInputFiles", nodeId=picker["nodeId"],
                          files=[os.path.join(picked, "mine.bld"),
                                 os.path.join(picked, "mine.plt")])
        wait_for(lambda: self.browser.evaluate("document.body.dataset.mode") == "graphics", 20,
                 "the picked picture")
        self.assertEqual(self._expected_picture(files), self.canvas()[2])

    def test_two_tabs_never_take_the_same_name(self):
        # Both tabs open before either saves: the second hears of the first one's picture.
        other = self.browser.new_tab()
        try:
            self.open_page()
            self.open_page(tab=other)
            self.browser.call("Page.bringToFront")
            first = self.save_picture()
            wait_for(lambda: first in self.saved_names(other), 10, "the other tab to hear of it")
            other.call("Page.bringToFront")
            second = self.save_picture(other)
            self.assertNotEqual(first, second)
            wait_for(lambda: second in self.saved_names(), 10, "the first tab to hear of it")
        finally:
            other.disconnect()
        self.open_page()
        self.assertLessEqual({first, second}, set(self.saved_names()))

    @staticmethod
    def _expected_picture(files):
        palette = files["plt"][7:7 + 768]
        out = bytearray()
        for index in files["bld"][7:7 + 64000]:
            out += bytes(widen(c) for c in palette[3 * index:3 * index + 3]) + b"\xff"
        return bytes(out)

    def test_esc_leaves_the_exit_banner(self):
        self.open_page()
        self.wait_until_drawing()
        self.browser.key("Escape", "Escape", windows_code=27)
        wait_for(lambda: self.browser.evaluate("document.body.dataset.ended") == "0", 20,
                 "the program's end")
        self.assertEqual(desktop_screen(ESC), self.screen_text())
        self.assertFalse(self.browser.evaluate("document.getElementById('again').hidden"))


if __name__ == "__main__":
    SITE, RELEASE = map(os.path.abspath, sys.argv[1:3])
    del sys.argv[1:3]
    unittest.main(verbosity=2)
