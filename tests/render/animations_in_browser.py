"""render's GIF and WebP animations in headless Chromium: each <img> shows other colours a
moment later, for the colour turn and for the drawing.

    animations_in_browser.py RELEASE_BUILD_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from browser import Browser, serve, wait_for  # noqa: E402

RELEASE = None

PAGE = """<!doctype html><body>
<img id="cycle-gif" src="cycle.gif"><img id="cycle-webp" src="cycle.webp">
<img id="drawing-gif" src="drawing.gif"><img id="drawing-webp" src="drawing.webp">
<script>
function box(id) {
  const r = document.getElementById(id).getBoundingClientRect();
  return [r.x, r.y, r.width, r.height];
}
</script>"""


class Animations(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(os.path.join(RELEASE, "web-test"), exist_ok=True)
        cls.work = tempfile.mkdtemp(dir=os.path.join(RELEASE, "web-test"))
        site = os.path.join(cls.work, "site")
        os.makedirs(site)
        render = os.path.join(RELEASE, "render", "render")
        for arguments in (["--gif", "cycle.gif", "--webp", "cycle.webp"],
                          ["--animate", "drawing", "--gif", "drawing.gif", "--webp",
                           "drawing.webp"]):
            subprocess.run([render, "--seed", "3", *arguments], cwd=site, check=True,
                           capture_output=True, timeout=120)
        with open(os.path.join(site, "index.html"), "w") as page:
            page.write(PAGE)
        cls.server = serve(site)
        cls.url = cls.server.__enter__()
        cls.browser = Browser(os.path.join(cls.work, "profile"))
        cls.browser.navigate(cls.url + "index.html")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.__exit__(None, None, None)
        shutil.rmtree(cls.work, ignore_errors=True)

    def shown(self, image):
        """A screenshot of the image as the page shows it now."""
        x, y, width, height = self.browser.evaluate("box('%s')" % image)
        return self.browser.call("Page.captureScreenshot", format="png",
                                 clip={"x": x, "y": y, "width": width, "height": height,
                                       "scale": 1})["data"]

    def test_every_animation_changes_over_time(self):
        for image in ("cycle-gif", "cycle-webp", "drawing-gif", "drawing-webp"):
            with self.subTest(image=image):
                wait_for(lambda: self.browser.evaluate(
                    "document.getElementById('%s').complete" % image), 20, image)
                first = self.shown(image)
                # Within a few seconds (the drawing holds its picture for two) another frame.
                wait_for(lambda: self.shown(image) != first, 10, image + " to move")

if __name__ == "__main__":
    RELEASE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
