"""The generator's pace in the page: a pattern every 1.65 s whatever the device's speed, as
the desktop draws them: on a quick device, on a phone four and six times slower, and after a
start on a device that was twenty times slower while the page loaded. The pace is timed by
the count of finished patterns that the page keeps (Module._webPatternsCompleted)."""

import time

from browser import wait_for
from site_case import PHONE, SiteCase

PATTERN = 1.65  # seconds, at the default delay
TOLERANCE = 0.15


class Pace(SiteCase):

    def tearDown(self):
        self.browser.call("Emulation.setCPUThrottlingRate", rate=1)
        self.end_emulation()

    def completed(self):
        return self.browser.evaluate("Module._webPatternsCompleted()")

    def period(self, patterns=4):
        """The mean time between the ends of `patterns` patterns after the next one ends."""
        start = self.completed()
        # The first end starts the window, so that no part-drawn pattern counts.
        wait_for(lambda: self.completed() > start, 4 * PATTERN, "a pattern's end")
        began = time.monotonic()
        first = self.completed()
        wait_for(lambda: self.completed() >= first + patterns, 2 * patterns * PATTERN,
                 "%d more patterns" % patterns)
        return (time.monotonic() - began) / (self.completed() - first)

    def assert_pace(self, period):
        self.assertAlmostEqual(PATTERN, period, delta=PATTERN * TOLERANCE)

    def start(self, rate, metrics=None, while_loading=None):
        """The generator at `rate` times slower, or at `while_loading` times slower until it
        has drawn and at `rate` from then on."""
        if metrics:
            self.emulate(metrics)
        self.browser.call("Emulation.setCPUThrottlingRate", rate=while_loading or rate)
        self.browser.navigate(self.url + "index.html")
        wait_for(lambda: self.browser.evaluate(
            "performance.getEntriesByName('first-drawn').length"), 120, "a drawn picture")
        self.browser.call("Emulation.setCPUThrottlingRate", rate=rate)

    def test_a_pattern_every_1_65_s_on_a_quick_device(self):
        self.start(1)
        self.assert_pace(self.period())

    def test_a_phone_four_and_six_times_slower_keeps_the_pace(self):
        for rate in (4, 6):
            with self.subTest(rate=rate):
                self.start(rate, PHONE)
                self.assert_pace(self.period())

    def test_a_start_on_a_busy_device_leaves_the_pace_as_a_quiet_one(self):
        # Twenty times slower while the page loads and calibrates, then at full speed.
        self.start(1, while_loading=20)
        self.assert_pace(self.period())
