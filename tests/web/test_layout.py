"""The page's layout on every size: the whole screen and every key button in sight from a
320 x 480 phone up, either way round; the picture at a whole multiple of its pixels where
there is room; text screens that stay legible when shown smaller than their pixels; the key
list wherever there is room for it."""

from browser import wait_for
from site_case import SiteCase


class Layout(SiteCase):

    def show(self, width, height, scale=1, touch=False):
        self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                          deviceScaleFactor=scale, mobile=touch)
        self.browser.call("Emulation.setTouchEmulationEnabled", enabled=touch,
                          maxTouchPoints=5 if touch else 1)
        self.open_page()
        self.wait_until_drawing()

    def tearDown(self):
        self.browser.call("Emulation.setTouchEmulationEnabled", enabled=False)
        self.browser.call("Emulation.clearDeviceMetricsOverride")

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

    def test_a_picture_shows_at_a_whole_multiple_of_its_pixels_where_there_is_room(self):
        for width, height, scale, touch in [(1280, 800, 1, False), (1920, 1080, 1, False),
                                            (1366, 768, 1, False), (390, 844, 3, True),
                                            (844, 390, 2, True)]:
            with self.subTest(size=(width, height, scale)):
                self.show(width, height, scale, touch)
                left, top, right, bottom = self.rect("#screen")
                across = round((right - left) * scale)
                down = round((bottom - top) * scale)
                self.assertEqual(0, across % 320, across)
                self.assertEqual(0, down % 200, down)
                self.assertGreaterEqual(across // 320, 2)
                self.assertGreaterEqual(down // 200, across // 320)
                self.assertIn(self.browser.evaluate(
                    "getComputedStyle(document.getElementById('screen')).imageRendering"),
                    ("pixelated", "crisp-edges"))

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
