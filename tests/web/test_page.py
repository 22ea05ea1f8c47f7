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

    def test_damaged_pairs_are_told_by_their_own_names_each_on_its_line(self):
        self.open_page()
        self.saved = self.save_picture()
        pairs = {}
        for name, size in [("broken 壊", 30000), ("other", 50000)]:
            paths, files = self._pair(name)
            with open(paths[0], "r+b") as f:
                f.truncate(size)
            pairs[name] = paths
        lines = ["broken 壊.bld: 30000 of 64007 bytes", "other.bld: 50000 of 64007 bytes"]
        self.open_page("viewer.html", "")
        self._pick(pairs["broken 壊"])
        wait_for(lambda: self.mode() == "graphics", 20, "the first damaged pair")
        self.assertEqual(lines[:1], self.status().split("\n"))
        self._pick(pairs["other"])
        wait_for(lambda: self.status().split("\n") == lines, 20, "both pairs told")
        wait_for(lambda: self.mode() == "graphics" and
                 self.browser.evaluate("Module.page.running"), 20, "the second damaged pair")
        self.browser.key("Escape", "Escape", windows_code=27)
        wait_for(lambda: self.browser.evaluate("document.body.dataset.ended"), 20, "the end")
        self.assertEqual(lines, self.status().split("\n"))

    def test_notes_and_the_screen_reader_text_tell_what_is_true_now(self):
        # A note about a picture goes with the picture.
        self.open_page()
        name = self.save_picture()
        wait_for(lambda: name in self.browser.evaluate(
            "document.getElementById('note').textContent"), 10, "the note of the save")
        item = "#pictures li[data-name=\"%s\"]" % name
        self.browser.evaluate("document.querySelector('%s .share-link').click()" % item)
        wait_for(lambda: "The link to " + name in self.status(), 10, "the note of the link")
        self.browser.evaluate("document.querySelector('%s .delete').click()" % item)
        self.browser.evaluate("document.querySelector('%s .delete-confirm').click()" % item)
        wait_for(lambda: name not in self.saved_names(), 10, "the picture to go")
        self.assertEqual("", self.status())
        self.assertEqual("", self.browser.evaluate("document.getElementById('note').textContent"))
        # The viewer's picture, then its end.
        self.browser.evaluate("document.getElementById('screen').focus()")
        name = self.save_picture()
        self.open_page("viewer.html", name)
        wait_for(lambda: self.mode() == "graphics", 20, "the picture")
        self.assertIn("A picture is shown", self.screen_text())
        self.browser.key("Escape", "Escape", windows_code=27)
        wait_for(lambda: self.browser.evaluate("document.body.dataset.ended"), 20, "the end")
        self.assertNotIn("A picture is shown", self.screen_text())
        self.assertIn("has ended", self.screen_text())

    def test_downloads_leave_the_page_where_it_is(self):
        self.browser.call("Emulation.setDeviceMetricsOverride", width=1280, height=640,
                          deviceScaleFactor=1, mobile=False)
        try:
            self.open_page()
            name = self.save_picture()
            self.browser.evaluate("document.querySelector('#pictures li').scrollIntoView()")
            where = self.browser.evaluate("scrollY")
            self.assertGreater(where, 0)
            for extension in ("png", "txt", "gif"):
                self.download(name, extension)
                self.assertEqual(where, self.browser.evaluate("scrollY"), extension)
        finally:
            self.browser.call("Emulation.clearDeviceMetricsOverride")

    def test_the_pictures_are_made_off_the_page_thread(self):
        # The page's own module never makes them: a worker does, with the same code.
        self.open_page()
        name = self.save_picture()
        self.browser.evaluate("Module._webPictureGif = Module._webPicturePng = () => {"
                              " throw new Error('made on the page thread'); }")
        self.assertEqual(b"GIF89a", self.download(name, "gif")[:6])
        self.assertEqual(b"\x89PNG", self.download(name, "png")[:4])
        self.assertTrue(self.browser.evaluate("Module.page.running"))

    def test_with_less_motion_asked_for_drawing_waits_for_the_visitor(self):
        self.browser.call("Emulation.setEmulatedMedia", features=[
            {"name": "prefers-reduced-motion", "value": "reduce"}])
        try:
            for start in ("the button", "Enter"):
                with self.subTest(start=start):
                    self.browser.navigate(self.url + "index.html?P12")
                    wait_for(lambda: self.browser.evaluate(
                        "!document.getElementById('calm').hidden"), 20, "the note")
                    self.assertFalse(self.browser.evaluate("Module.page.running"))
                    self.assertEqual(0, self.browser.evaluate(
                        "performance.getEntriesByName('first-drawn').length"))
                    if start == "Enter":
                        self.browser.key("Enter", "Enter", "\r", windows_code=13)
                    else:
                        self.browser.evaluate("document.getElementById('start').click()")
                    self.wait_until_drawing()
                    self.assertTrue(self.browser.evaluate(
                        "document.getElementById('calm').hidden"))
        finally:
            self.browser.call("Emulation.setEmulatedMedia", features=[])

    def test_small_ones_names_news_storage_note_and_colours(self):
        script = self.browser.call("Page.addScriptToEvaluateOnNewDocument", source="""
            window.lasting = false; window.askedToLast = 0;
            navigator.storage.persisted = () => Promise.resolve(lasting);
            navigator.storage.persist = () => { askedToLast++; lasting = true;
                                                return Promise.resolve(true); };""")["identifier"]
        try:
            self.open_page()
            note = lambda: self.browser.evaluate(
                "document.getElementById('storage-note').textContent")
            wait_for(lambda: "may clear" in note(), 10, "the note that pictures may go")
            name = self.save_picture()
            wait_for(lambda: "stay in this browser" in note(), 10, "the note that they last")
            self.assertEqual(1, self.browser.evaluate("askedToLast"))
        finally:
            self.browser.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
        # Each control of the list says which picture it is for.
        item = "#pictures li[data-name=\"%s\"]" % name
        for selector, words in [(".download-png", "png of "), (".download-gif", "gif of "),
                                (".delete", "Delete ")]:
            self.assertEqual(words + name, self.browser.evaluate(
                "document.querySelector('%s %s').textContent" % (item, selector)))
        # The live region tells the answer's line, not the whole screen again.
        self.browser.type_text("i")
        wait_for(lambda: self.mode() == "text", 20, "the iterations prompt")
        self.browser.type_text("57")
        wait_for(lambda: "57" in self.screen_text(), 20, "the answer")
        line = next(l for l in self.screen_text().split("\n") if "57" in l)
        self.assertEqual(line, self.browser.evaluate(
            "document.getElementById('screen-news').textContent"))
        self.assertIsNone(self.browser.evaluate(
            "document.getElementById('screen-text').getAttribute('aria-live')"))
        self.assertEqual("dark", self.browser.evaluate(
            "getComputedStyle(document.documentElement).colorScheme"))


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
                else:
                    self.assertGreaterEqual(bar[1], screen[3] - 0.5, "the bar below")
                # The screen is the largest whole multiple of the picture's pixels that its
                # area holds.
                area = self.rect("#screen-area")
                larger = round((screen[2] - screen[0]) * 3) // 320 + 1
                self.assertTrue(larger * 320 > (area[2] - area[0]) * 3 or
                                larger * 200 > (area[3] - area[1]) * 3, (screen, area))

    def answer(self):
        """The line typed at the viewer's name prompt, under its question; None before it."""
        lines = self.screen_text().split("\n") + [""]
        return lines[lines.index("input file?") + 1] if "input file?" in lines else None

    def test_a_composing_keyboard_types_the_finished_word(self):
        # Each word as a keyboard composes it (predictive text, a word replaced as it ends, an
        # accent, Japanese), then commits it: the prompt shows the finished word once, in the
        # characters the screen has.
        cases = [(["t", "ti", "tiv", "tivo", "tivol", "tivoln", "tivoln0"], "tivoln0", "tivoln0"),
                 (["ti", "tivo"], "tivoln2", "tivoln2"),
                 (["e"], "\u00e9", "\u00e9"),
                 (["\u306b", "\u306b\u307b", "\u65e5\u672c"], "\u65e5\u672c", "")]
        self.open_page("viewer.html", "")
        wait_for(lambda: self.answer() is not None, 20, "the name prompt")
        self.tap_element("#typing")
        self.assertEqual("typing", self.browser.evaluate("document.activeElement.id"))
        for steps, committed, shown in cases:
            with self.subTest(word=committed):
                for text in steps:
                    self.browser.call("Input.imeSetComposition", text=text,
                                      selectionStart=len(text), selectionEnd=len(text))
                self.browser.call("Input.insertText", text=committed)
                # Then a plain key, which shows that the word went in before it.
                self.browser.call("Input.insertText", text="!")
                wait_for(lambda: self.answer().endswith("!"), 20, "the word and the key")
                self.assertEqual(shown + "!", self.answer())
                self.browser.key("Escape", "Escape", windows_code=27)
                wait_for(lambda: self.answer() == "", 20, "the answer cleared")

    def test_end_ends_the_program_at_a_prompt(self):
        for page, keys in [("viewer.html", []), ("index.html", ["i"])]:
            with self.subTest(page=page):
                self.open_page(page, "" if page == "viewer.html" else "P12")
                for key in keys:
                    self.wait_until_drawing()
                    self.tap_element(self.button(key))
                wait_for(lambda: self.mode() == "text", 20, "the prompt")
                self.tap_element(self.button("Escape"))
                wait_for(lambda: self.browser.evaluate("document.body.dataset.ended"), 20,
                         "the end")
                self.assertFalse(self.browser.evaluate("document.getElementById('again').hidden"))

    def test_a_double_tap_shows_the_screen_and_its_keys_full_screen_and_is_no_key(self):
        self.open_page()
        self.wait_until_drawing()
        self.browser.evaluate("window.spaces = 0; const send = Module.page.sendKey;"
                              "Module.page.sendKey = (code, ...rest) => {"
                              " spaces += code === 'Space'; send(code, ...rest); }")
        left, top, right, bottom = self.rect("#screen")
        for _ in range(2):
            self.tap((left + right) / 2, (top + bottom) / 2)
        wait_for(lambda: self.browser.evaluate(
            "document.fullscreenElement && document.fullscreenElement.id"), 10, "full screen")
        self.assertEqual("stage", self.browser.evaluate("document.fullscreenElement.id"))
        height = self.browser.evaluate("innerHeight")
        for selector in ("#screen", self.button("Escape")):
            self.assertLessEqual(self.rect(selector)[3], height + 0.5, selector)
        # One more tap is Space, after the two that made no key.
        self.tap_element("#screen")
        wait_for(lambda: self.browser.evaluate("spaces"), 10, "the tap's Space")
        self.assertEqual(1, self.browser.evaluate("spaces"))
        self.browser.evaluate("document.exitFullscreen()", awaited=True)

    def test_the_saved_list_is_for_fingers_and_a_save_is_told_in_sight(self):
        self.open_page()
        name = self.save_picture()
        height = self.browser.evaluate("innerHeight")
        wait_for(lambda: name in self.browser.evaluate(
            "document.getElementById('note').textContent"), 10, "the note of the save")
        note = self.rect("#note")
        self.assertLessEqual(note[3], height)
        self.assertGreaterEqual(note[1], 0)
        # The list follows the keys with no empty band, each control tall enough for a finger.
        self.assertLess(self.rect("#panel")[1] - self.rect("#key-bar")[3], 60)
        controls = self.browser.evaluate(
            "Array.from(document.querySelectorAll('#pictures a, #pictures button')).map(c => "
            "[c.className, c.getBoundingClientRect().height])")
        self.assertTrue(controls)
        for kind, tall in controls:
            self.assertGreaterEqual(tall, 44, kind)
