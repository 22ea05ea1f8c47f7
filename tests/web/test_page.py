"""The page's own faults (addresses, focus and Tab, the exit banner's view, the viewer's
picked pictures and names, small ones) and the page on a phone: the key bar, a tap on the
picture, the text field for prompts, and the layout in portrait and landscape."""

import os

from browser import wait_for
from site_case import ESC, SiteCase, desktop_screen, expected_picture

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}


class Faults(SiteCase):

    def test_address_words_that_do_not_decode_are_taken_as_typed(self):
        for words, arguments in [("%E0%A4%A", ["%E0%A4%A"]), ("%FF", ["%FF"]),
                                 ("P12+%FF+I%3250", ["P12", "%FF", "I250"])]:
            with self.subTest(words=words):
                self.open_page(words=words)
                self.assertEqual(arguments, self.browser.evaluate("Module.arguments"))
                self.wait_until_drawing()

    def test_tab_stays_with_the_program_and_shift_tab_leaves(self):
        self.open_page()
        self.wait_until_drawing()
        active = lambda: self.browser.evaluate("document.activeElement.id")
        self.browser.key("Tab", "Tab", windows_code=9)
        self.assertEqual("screen", active())
        wait_for(lambda: self.mode() == "text", 20, "the options menu after Tab")
        self.browser.key("Tab", "Tab", modifiers=8, windows_code=9)
        self.assertNotEqual("screen", active())
        wait_for(lambda: not self.browser.evaluate("document.getElementById('focus-hint').hidden"),
                 5, "the hint that the screen lacks the keys")
        self.assertIn("Shift+Tab", self.browser.evaluate(
            "document.getElementById('key-list').textContent"))
        # Once the program has ended both move on.
        self.open_page()
        self.wait_until_drawing()
        self.browser.key("Escape", "Escape", windows_code=27)
        wait_for(lambda: self.browser.evaluate("document.body.dataset.ended") == "0", 20,
                 "the program's end")
        self.browser.evaluate("document.getElementById('screen').focus()")
        self.browser.key("Tab", "Tab", windows_code=9)
        self.assertNotEqual("screen", active())

    def test_a_click_beside_the_picture_or_a_download_gives_the_keys_back(self):
        self.open_page()
        name = self.save_picture()
        self.browser.evaluate("document.querySelector('#pictures a').focus({preventScroll: true})")
        wait_for(lambda: not self.browser.evaluate("document.getElementById('focus-hint').hidden"),
                 5, "the hint that the screen lacks the keys")
        area = self.rect("#screen-area")
        screen = self.rect("#screen")
        # The black border: left of the picture, or above it when it fills the width.
        if screen[0] - area[0] >= 4:
            self.click(area[0] + 2, (area[1] + area[3]) / 2)
        else:
            self.click((area[0] + area[2]) / 2, area[1] + 2)
        self.assertEqual("screen", self.browser.evaluate("document.activeElement.id"))
        self.assertTrue(self.browser.evaluate("document.getElementById('focus-hint').hidden"))
        self.assertNotEqual("none", self.browser.evaluate(
            "getComputedStyle(document.getElementById('screen')).outlineStyle"))
        self.browser.type_text(" ")
        self.assertEqual(0, self.browser.evaluate("window.scrollY"))
        self.download(name, "txt")
        self.assertEqual("screen", self.browser.evaluate("document.activeElement.id"))

    def test_the_exit_banner_and_start_again_show_together_and_starting_again_loads_nothing(self):
        for metrics in [{"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False},
                        PHONE]:
            with self.subTest(metrics=metrics):
                self.browser.call("Emulation.setDeviceMetricsOverride", **metrics)
                try:
                    self.open_page()
                    self.wait_until_drawing()
                    self.browser.key("Escape", "Escape", windows_code=27)
                    wait_for(lambda: self.browser.evaluate("document.body.dataset.ended"), 20,
                             "the program's end")
                    self.assertEqual(desktop_screen(ESC), self.screen_text())
                    height = self.browser.evaluate("innerHeight")
                    for selector in ("#screen", "#again"):
                        left, top, right, bottom = self.rect(selector)
                        self.assertGreaterEqual(top, 0, selector)
                        self.assertLessEqual(bottom, height, selector)
                    self.browser.evaluate("window.scrollTo(0, 300)")
                    # The program starts anew in the page, with nothing loaded.
                    self.browser.evaluate("window.loads = performance.getEntriesByType("
                                          "'resource').length; document.getElementById("
                                          "'again').click()")
                    self.wait_until_running(self.browser)
                    self.assertEqual(0, self.browser.evaluate("window.scrollY"))
                    self.assertIsNone(self.browser.evaluate("document.body.dataset.ended"))
                    wait_for(lambda: self.mode() == "graphics", 20, "drawing again")
                    self.assertEqual(self.browser.evaluate("loads"), self.browser.evaluate(
                        "performance.getEntriesByType('resource').length"))
                finally:
                    self.browser.call("Emulation.clearDeviceMetricsOverride")

    def test_small_ones_the_icon_the_status_and_the_screen_reader_text(self):
        self.open_page()
        name = self.save_picture()
        self.browser.call("Network.enable")
        try:
            self.open_page("viewer.html", "nothing-here")
            wait_for(lambda: ".plt file not found" in self.screen_text(), 20, "the message")
            missing = [e["params"]["response"]["url"] for e in self.browser.events
                       if e.get("method") == "Network.responseReceived" and
                       e["params"]["response"]["status"] >= 400]
            self.assertEqual([], missing)
        finally:
            self.browser.call("Network.disable")
        self.browser.evaluate("Module.page.showStatus('an older note')")
        self.browser.evaluate("document.querySelector('#pictures li[data-name=\"%s\"] "
                              ".picture-name').click()" % name)
        wait_for(lambda: self.mode() == "graphics", 20, "the picture")
        self.assertEqual("", self.status())
        self.assertNotIn("input file?", self.screen_text())

    # ---- the viewer's pictures ----

    def _pair(self, name):
        """A saved pair's files from the generator's page, written to disk as `name`."""
        folder = os.path.join(self.work, "pairs")
        os.makedirs(folder, exist_ok=True)
        files = {}
        for extension in ("bld", "plt"):
            files[extension] = self.folder_file("/pictures/%s.%s" % (self.saved, extension))
            with open(os.path.join(folder, name + "." + extension), "wb") as f:
                f.write(files[extension])
        return [os.path.join(folder, name + "." + e) for e in ("bld", "plt")], files

    def _pick(self, paths):
        node = self.browser.call("DOM.getDocument")["root"]["nodeId"]
        picker = self.browser.call("DOM.querySelector", nodeId=node, selector="#picker")
        self.browser.call("DOM.setFileInputFiles", nodeId=picker["nodeId"], files=paths)

    def _shown(self, files, what):
        expected = expected_picture(files["bld"], files["plt"])
        wait_for(lambda: self.mode() == "graphics" and self.canvas()[2] == expected, 20, what)
        self.assertIsNone(self.browser.evaluate("document.body.dataset.ended"))

    def test_opening_pictures_never_ends_the_viewer(self):
        self.open_page()
        self.saved = self.save_picture()
        first, first_files = self._pair("first")
        self.open_page()
        self.saved = self.save_picture()
        second, second_files = self._pair("second")

        self.open_page("viewer.html", "")
        self.browser.type_text("nope\r")
        wait_for(lambda: ".plt file not found" in self.screen_text(), 20, "the message")
        self.browser.evaluate("document.querySelector('#pictures li[data-name=\"%s\"] "
                              ".picture-name').click()" % self.saved)
        self._shown(second_files, "the saved picture clicked during the message")
        # Two pairs picked at once: both listed, the first shown, the second on its turn.
        self._pick(first + second)
        self._shown(first_files, "the first picked pair")
        self.assertEqual(["first", "second"], self.browser.evaluate(
            "Array.from(document.querySelectorAll('#opened li')).map(li => li.dataset.name)"))
        self.browser.evaluate("document.querySelector('#opened li[data-name=\"second\"] "
                              ".picture-name').click()")
        self._shown(second_files, "the second picked pair")

    def test_every_file_name_opens_and_the_messages_name_it(self):
        self.open_page()
        self.saved = self.save_picture()
        self.open_page("viewer.html", "")
        for name in ["日本", "pic😀", "n" * 150, "with space's"]:
            with self.subTest(name=name[:20]):
                paths, files = self._pair(name)
                self.browser.evaluate("document.getElementById('screen').focus()")
                self._pick(paths)
                self._shown(files, "the picked pair " + name[:20])
                self.assertIn(name, self.browser.evaluate(
                    "document.getElementById('opened').textContent"))
                for shown in (self.screen_text(), self.status()):
                    self.assertNotIn("/opened/", shown)
        # A pair with one file missing is told by the user's own name.
        self._pick(paths[:1])
        wait_for(lambda: self.status(), 10, "the note")
        self.assertEqual("with space's: pick both its .bld and its .plt file", self.status())


class Touch(SiteCase):
    """The generator's page on an emulated phone with a touch screen."""

    def setUp(self):
        self.browser.call("Emulation.setDeviceMetricsOverride", **PHONE)
        self.browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def tearDown(self):
        self.browser.call("Emulation.setTouchEmulationEnabled", enabled=False)
        self.browser.call("Emulation.clearDeviceMetricsOverride")

    def button(self, key):
        return "#key-bar button[data-key=%r]" % key

    def test_the_keys_by_touch(self):
        self.open_page()
        self.wait_until_drawing()
        keys = self.browser.evaluate(
            "Array.from(document.querySelectorAll('#key-bar button')).map(b => "
            "{ const r = b.getBoundingClientRect(); return [b.dataset.key, r.width, r.height]; })")
        self.assertEqual([" ", "r", "s", "h", "p", "a", "j", "m", "w", "f", "+", "-", "c", "i",
                          "o", "Escape"], [k[0] for k in keys])
        for key, width, height in keys:
            self.assertGreaterEqual(min(width, height), 44, key)

        # A tap on the picture pauses; R turns the colours.
        done = self.browser.evaluate("Module._webPatternsCompleted()")
        self.tap_element("#screen")
        wait_for(lambda: self.browser.evaluate("Module._webPatternsCompleted()") > done, 20,
                 "the end of the pattern")
        paused = self.canvas()[2]
        self.tap_element(self.button("r"))
        wait_for(lambda: self.canvas()[2] != paused, 10, "the colours to turn")
        self.tap_element(self.button(" "))  # the turning stops; still paused
        before = set(self.saved_names())
        self.tap_element(self.button("s"))
        wait_for(lambda: set(self.saved_names()) - before, 20, "the saved picture's name")

        # Help, in the screen-reader mirror as the desktop shows it.
        self.tap_element(self.button(" "))
        self.tap_element(self.button("h"))
        self.wait_for_text(desktop_screen("h"), "the help screen")
        self.tap_element(self.button("Escape"))
        wait_for(lambda: self.mode() == "graphics", 20, "the picture after the help")

        # The iterations prompt answered through the phone's own keyboard.
        self.tap_element(self.button("i"))
        # The tap brings up the phone's keyboard at once: the text field has the focus.
        self.assertEqual("typing", self.browser.evaluate("document.activeElement.id"))
        wait_for(lambda: self.mode() == "text", 20, "the iterations prompt")
        self.assertFalse(self.browser.evaluate("document.getElementById('typing').hidden"))
        self.browser.call("Input.insertText", text="57")
        self.browser.key("Backspace", "Backspace", windows_code=8)
        self.browser.call("Input.insertText", text="0")
        done = self.browser.evaluate("Module._webPatternsCompleted()")
        self.browser.key("Enter", "Enter", "\r", windows_code=13)
        # The next key once a pattern is drawn: a key tapped in the instant the prompt closes
        # was seen to go unanswered now and then, which is not this test's concern.
        wait_for(lambda: self.browser.evaluate("Module._webPatternsCompleted()") > done, 20,
                 "a pattern after the answer")
        self.tap_element(self.button("i"))
        self.wait_for_text(desktop_screen("i").replace("CURRENT=30", "CURRENT=50"),
                           "the prompt showing 50")

    def test_portrait_and_landscape_show_the_whole_screen_and_the_key_bar(self):
        for width, height in [(390, 844), (360, 740), (844, 390)]:
            with self.subTest(size=(width, height)):
                self.browser.call("Emulation.setDeviceMetricsOverride", width=width,
                                  height=height, deviceScaleFactor=3, mobile=True)
                self.open_page()
                self.wait_until_drawing()
                screen = self.rect("#screen")
                bar = self.rect("#key-bar")
                for box in (screen, bar):
                    self.assertGreaterEqual(min(box[0], box[1]), 0)
                    self.assertLessEqual(box[2], width + 0.5)
                    self.assertLessEqual(box[3], height + 0.5)
                self.assertLessEqual(self.browser.evaluate(
                    "document.documentElement.scrollWidth"), width)
                self.assertEqual(0, self.browser.evaluate("window.scrollY"))
                if width > height:
                    self.assertGreaterEqual(bar[0], screen[2] - 0.5, "the bar beside")
                    self.assertGreaterEqual(screen[3] - screen[1], height - 1)
                else:
                    self.assertGreaterEqual(bar[1], screen[3] - 0.5, "the bar below")
                    self.assertGreaterEqual(screen[2] - screen[0], width - 1)
