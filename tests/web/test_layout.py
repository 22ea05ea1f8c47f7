"""The page's layout on every size: the whole screen and every key button in sight from a
320 x 480 phone up, either way round; the screen 4:3, at a whole multiple of its pixels where
there is room; text screens that stay legible when shown smaller than their pixels; the key
list wherever there is room for it; and nothing that moves once it is shown."""

from browser import wait_for
from site_case import SiteCase, device


class Layout(SiteCase):

    def show(self, width, height, scale=1, touch=False):
        self.emulate(device(width, height, scale, touch))
        self.open_page()
        self.wait_until_drawing()

    def tearDown(self):
        self.end_emulation()

    def test_every_key_and_the_whole_text_screen_are_in_sight_on_touch_screens(self):
        for width, height in [(320, 480), (480, 320), (320, 568), (568, 320), (360, 740),
                              (740, 360), (390, 844), (844, 390), (768, 1024), (1024, 768)]:
            with self.subTest(size=(width, height)):
                self.show(width, height, 2, touch=True)
                self.browser.evaluate("document.querySelector('#key-bar button[data-key=h]')"
                                      ".click()")
                wait_for(lambda: self.mode() == "text", 20, "the help screen")
                self.assertEqual(0, self.browser.evaluate("scrollY"))
                boxes = self.browser.evaluate(
                    "Array.from(document.querySelectorAll('#screen, #typing, #key-bar button'))"
                    ".map(e => { const r = e.getBoundingClientRect();"
                    " return [e.id || e.dataset.key, r.left, r.top, r.right, r.bottom]; })")
                self.assertEqual(18, len(boxes))
                for what, left, top, right, bottom in boxes:
                    self.assertGreaterEqual(min(left, top), -0.5, what)
                    self.assertLessEqual(right, width + 0.5, what)
                    self.assertLessEqual(bottom, height + 0.5, what)
                    if what not in ("screen", "typing"):
                        sides = sorted([right - left, bottom - top])
                        self.assertGreaterEqual(sides[0], 32 - 0.5, what)
                        self.assertGreaterEqual(sides[1], 44 - 0.5, what)

    def test_the_screen_keeps_its_4_3_shape_at_every_size(self):
        # Whole multiples of the pixels, in device pixels, where the rows' multiple is between
        # 6/5 and 4/3 of the columns'; elsewhere the 4:3 box (None). A text screen takes the
        # picture's box.
        for width, height, scale, touch, multiples in [
                (1920, 1080, 1, False, (4, 5)), (2560, 1440, 1, False, (5, 6)),
                (960, 720, 1, False, None), (1280, 800, 1, False, None),
                (1366, 768, 1, False, None), (800, 600, 1, False, None),
                (390, 844, 3, True, (3, 4)), (844, 390, 2, True, None),
                (1280, 1024, 1.25, False, (4, 5))]:
            with self.subTest(size=(width, height, scale)):
                self.show(width, height, scale, touch)
                box = self._screen_box(scale)
                if multiples:
                    self.assertEqual((320 * multiples[0], 200 * multiples[1]), box)
                else:
                    self.assertAlmostEqual(4 / 3, box[0] / box[1], delta=0.01)
                    area = self.rect("#screen-area")
                    room = ((area[2] - area[0]) * scale, (area[3] - area[1]) * scale)
                    self.assertTrue(abs(box[0] - room[0]) <= 1 or abs(box[1] - room[1]) <= 1,
                                    (box, room))
                self.assertIn(self.browser.evaluate(
                    "getComputedStyle(document.getElementById('screen')).imageRendering"),
                    ("pixelated", "crisp-edges"))
                self.browser.type_text("h")
                wait_for(lambda: self.mode() == "text", 20, "the help screen")
                self.assertEqual(box, self._screen_box(scale))

    def _screen_box(self, scale):
        """The screen's size in device pixels."""
        left, top, right, bottom = self.rect("#screen")
        return round((right - left) * scale), round((bottom - top) * scale)

    def test_a_text_screen_smaller_than_its_pixels_is_smoothed_and_pictures_stay_sharp(self):
        rendering = lambda: self.browser.evaluate(
            "getComputedStyle(document.getElementById('screen')).imageRendering")
        for width, height, touch in [(320, 568, True), (800, 600, False), (683, 768, False)]:
            with self.subTest(size=(width, height)):
                self.show(width, height, 1, touch)
                self.browser.type_text("h")
                wait_for(lambda: self.mode() == "text", 20, "the help screen")
                left, top, right, bottom = self.rect("#screen")
                self.assertLess(right - left, 720)
                self.assertEqual("auto", rendering())
                self.browser.key("Escape", "Escape", windows_code=27)
                wait_for(lambda: self.mode() == "graphics", 20, "the picture")
                self.assertIn(rendering(), ("pixelated", "crisp-edges"))

    def test_the_key_list_shows_wherever_there_is_room_touch_or_not(self):
        for width, height, touch in [(1920, 1080, True), (1280, 800, False)]:
            with self.subTest(size=(width, height), touch=touch):
                self.show(width, height, 1, touch)
                shown = self.browser.evaluate(
                    "(() => { const l = document.getElementById('key-list');"
                    " const r = l.getBoundingClientRect();"
                    " return r.width > 0 && r.bottom <= innerHeight ? l.textContent : ''; })()")
                self.assertIn("Shift+Tab", shown)

    def test_nothing_moves_once_shown(self):
        # From the first paint until the generator has drawn or the viewer asks for a name,
        # on a phone either way round and on a desktop: no layout shift at all.
        watch = self.browser.call("Page.addScriptToEvaluateOnNewDocument", source=SHIFTS)
        try:
            for width, height, scale, touch in [(390, 844, 3, True), (844, 390, 2, True),
                                                (1366, 768, 1, False)]:
                for page, words, mode in [("index.html", "P12", "graphics"),
                                          ("viewer.html", None, "text")]:
                    with self.subTest(size=(width, height), page=page):
                        self.emulate(device(width, height, scale, touch))
                        self.open_page(page, words)
                        wait_for(lambda: self.mode() == mode, 20, "the program's screen")
                        if page == "index.html":
                            self.wait_until_drawing()
                        self.browser.evaluate(
                            "new Promise(r => requestAnimationFrame(() => "
                            "requestAnimationFrame(r)))", awaited=True)
                        self.assertEqual([], self.browser.evaluate("layoutShifts"))
        finally:
            self.browser.call("Page.removeScriptToEvaluateOnNewDocument",
                              identifier=watch["identifier"])


# Every layout shift of the page from its start, with the elements that moved.
SHIFTS = """window.layoutShifts = [];
new PerformanceObserver(list => layoutShifts.push(...list.getEntries()
  .filter(entry => !entry.hadRecentInput)
  .map(entry => [entry.value, entry.sources.map(s => s.node ? s.node.id || s.node.nodeName : '')])))
  .observe({type: 'layout-shift', buffered: true});"""
