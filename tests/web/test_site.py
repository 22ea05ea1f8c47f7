"""The web site in headless Chromium: the generator's page draws, takes keys, shows the same
text screens as the desktop, saves pictures that outlast a reload and that render writes again
byte for byte; the viewer's page shows them. The tests of the page's faults, of touch, of
the layout on every size, of lasting storage, of links, offline use and installing, of the
pace, of serving, and of the web's own checks (axe-core, the security policy) are in the
modules beside this one, and run with it. axe-core comes from the audits' npm packages in
build/audits (./dev deps test installs them; SITE_AUDITS_DIR names another folder).

    test_site.py SITE_DIR RELEASE_BUILD_DIR
"""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import wait_for  # noqa: E402
from site_case import (ESC, Paths, SiteCase, desktop_screen, expected_picture,  # noqa: E402
                       render, run_record)
from test_page import Faults, Touch  # noqa: E402,F401
from test_storage import Storage  # noqa: E402,F401
from test_links import Links, Offline  # noqa: E402,F401
from test_layout import Layout  # noqa: E402,F401
from test_pace import Pace  # noqa: E402,F401
from test_serving import Serving  # noqa: E402,F401
from test_standards import Standards  # noqa: E402,F401


class Site(SiteCase):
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

        files = {ext: self.download(name, ext) for ext in ("bld", "plt", "txt", "png", "gif")}
        self.assertEqual(64007, len(files["bld"]))
        self.assertEqual(777, len(files["plt"]))
        redraw = os.path.join(self.work, "redraw")
        os.makedirs(redraw)
        command = files["txt"].decode()
        if "--palette-file" in command:
            with open(os.path.join(redraw, name + ".plt"), "wb") as f:
                f.write(files["plt"])
        run_record(command, redraw)
        for ext in ("bld", "plt"):
            with open(os.path.join(redraw, name + "." + ext), "rb") as f:
                self.assertEqual(f.read(), files[ext], name + "." + ext)
        render("--from", name, "--png", "render.png", "--gif", "render.gif", cwd=redraw)
        for ext in ("png", "gif"):
            with open(os.path.join(redraw, "render." + ext), "rb") as f:
                self.assertEqual(f.read(), files[ext], "the %s download" % ext.upper())

        # The viewer's page shows it by name, pixel for pixel in its colours.
        self.open_page("viewer.html", name)
        wait_for(lambda: self.browser.evaluate("document.body.dataset.mode") == "graphics", 20,
                 "the viewer's picture")
        self.assertEqual(expected_picture(files["bld"], files["plt"]), self.canvas()[2])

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
        self.assertEqual(expected_picture(files["bld"], files["plt"]), self.canvas()[2])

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
            self.browser.close_tab(other)
        self.open_page()
        self.assertLessEqual({first, second}, set(self.saved_names()))

    def test_esc_leaves_the_exit_banner(self):
        self.open_page()
        self.wait_until_drawing()
        self.browser.key("Escape", "Escape", windows_code=27)
        wait_for(lambda: self.browser.evaluate("document.body.dataset.ended") == "0", 20,
                 "the program's end")
        self.assertEqual(desktop_screen(ESC), self.screen_text())
        self.assertFalse(self.browser.evaluate("document.getElementById('again').hidden"))

    def test_the_footer_names_the_version_and_the_licences_are_served(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        with open(os.path.join(root, "CMakeLists.txt")) as cmake:
            version = re.search(r"project\(kaleidoscope VERSION ([0-9.]+)", cmake.read()).group(1)
        for page in ("index.html", "viewer.html"):
            self.open_page(page, words=None)
            footer = self.browser.evaluate("document.getElementById('site-footer').textContent")
            self.assertIn("Kaleidoscope Patterns " + version, footer)
        licences = self.browser.evaluate(
            "fetch(document.querySelector('#site-footer a').href).then(r => r.text())",
            awaited=True)
        for carried in ("MIT License", "SIL OPEN FONT LICENSE", "libpng", "giflib", "zlib"):
            self.assertIn(carried, licences)


if __name__ == "__main__":
    Paths.site, Paths.release = map(os.path.abspath, sys.argv[1:3])
    del sys.argv[1:3]
    unittest.main(verbosity=2)
