"""Links to saved pictures, opened in a browser that has never seen the site: the picture
pixel for pixel as render draws it from the same record, its palette carried in the link
when the record names a palette file. And the site offline and installable: it starts, draws
and starts again with the server gone."""

import os
import shutil

from browser import serve, wait_for, wait_until_kept
from site_case import Paths, SiteCase, expected_picture, render, run_record


class Links(SiteCase):

    def test_a_link_draws_the_picture_as_render_draws_its_record(self):
        # P12 is rebuilt from its number; P6 is random, so the record names its palette file.
        for words, carries_palette in [("P12", False), ("P6", True)]:
            with self.subTest(words=words):
                self.open_page(words=words)
                name = self.save_picture()
                record = self.folder_file("/pictures/%s.txt" % name).decode()
                self.assertEqual(carries_palette, "--palette-file" in record)
                link = self.browser.evaluate(
                    "document.querySelector('#pictures li[data-name=\"%s\"] .share-link')"
                    ".dataset.href" % name)
                self.assertLess(len(link), 2000)
                self.assertEqual(carries_palette, "palette=" in link)

                redraw = os.path.join(self.work, "redraw-" + words)
                os.makedirs(redraw)
                if carries_palette:
                    with open(os.path.join(redraw, name + ".plt"), "wb") as f:
                        f.write(self.folder_file("/pictures/%s.plt" % name))
                run_record(record, redraw)
                render("--from", name, "--png", "render.png", cwd=redraw)
                files = {}
                for extension in ("bld", "plt", "png"):
                    path = name + "." + extension if extension != "png" else "render.png"
                    with open(os.path.join(redraw, path), "rb") as f:
                        files[extension] = f.read()

                stranger = self.new_browser("stranger-" + words)
                try:
                    downloads = os.path.join(self.work, "stranger-downloads-" + words)
                    os.makedirs(downloads)
                    stranger.call("Page.setDownloadBehavior", behavior="allow",
                                  downloadPath=downloads)
                    stranger.navigate(link)
                    expected = expected_picture(files["bld"], files["plt"])
                    wait_for(lambda: self.mode(stranger) == "graphics", 20, "the linked picture")
                    # The mode turns before the first frame is shown: wait for the picture.
                    try:
                        wait_for(lambda: self.canvas(stranger)[2] == expected, 20,
                                 "the linked picture shown")
                    except TimeoutError:
                        pass
                    self.assertEqual(expected, self.canvas(stranger)[2])
                    stranger.evaluate("document.querySelector('#opened li[data-name=\"linked\"]"
                                      " .download-png').click()")
                    png = os.path.join(downloads, "picture.png")
                    wait_for(lambda: os.path.exists(png) and
                             not os.path.exists(png + ".crdownload"), 20, "the PNG")
                    with open(png, "rb") as f:
                        self.assertEqual(files["png"], f.read())
                finally:
                    stranger.close()

    def test_a_link_that_is_not_a_record_is_told(self):
        for fragment, told in [("draw=--out+x", "--out"), ("draw=--kind+julia&palette=AAAA",
                                                          "768 bytes"),
                               ("draw=--kind+sideways", "cannot be drawn")]:
            with self.subTest(fragment=fragment):
                self.browser.navigate(self.url + "viewer.html#" + fragment)
                wait_for(lambda: self.status(), 20, "the note")
                self.assertIn(told, self.status())
                self.wait_until_running(self.browser)
                self.browser.navigate("about:blank")


class Offline(SiteCase):

    def visit_until_kept(self, browser, url):
        """Opens the generator and waits until the service worker keeps the site's files."""
        browser.navigate(url + "index.html")
        self.wait_until_running(browser)
        wait_until_kept(browser)

    def test_the_site_starts_offline_after_one_visit_and_is_installable(self):
        site = os.path.join(self.work, "site")
        shutil.copytree(Paths.site, site)
        browser = self.new_browser("offline-profile")
        try:
            with serve(site) as url:
                self.visit_until_kept(browser, url)
                self.assertEqual([], browser.call("Page.getInstallabilityErrors")
                                 .get("installabilityErrors"))
            for page in ("index.html?P12", "viewer.html", ""):
                with self.subTest(page=page):
                    browser.navigate(url + page)
                    self.wait_until_running(browser)
                    if page.startswith("index"):
                        wait_for(lambda: browser.evaluate(
                            "performance.getEntriesByName('first-drawn').length"), 20,
                            "a picture drawn offline")
                        browser.key("Escape", "Escape", windows_code=27)
                        wait_for(lambda: browser.evaluate("document.body.dataset.ended"), 20,
                                 "the end")
                        browser.evaluate("document.getElementById('again').click()")
                        self.wait_until_running(browser)
                        wait_for(lambda: self.mode(browser) == "graphics", 20,
                                 "drawing again offline")
        finally:
            browser.close()

    def test_a_first_visit_fetches_each_file_once(self):
        site = os.path.join(self.work, "site-once")
        shutil.copytree(Paths.site, site)
        browser = self.new_browser("once-profile")
        sent = []
        try:
            with serve(site, sent) as url:
                self.visit_until_kept(browser, url)
            whole = [path for path, status in sent if status == 200]
            for name in ("index.html", "site.css", "kaleidoscope.js", "kaleidoscope.wasm"):
                self.assertEqual(1, whole.count(name), (name, sent))
        finally:
            browser.close()

    def test_a_new_build_served_replaces_the_kept_files(self):
        site = os.path.join(self.work, "site-builds")
        shutil.copytree(Paths.site, site)
        browser = self.new_browser("builds-profile")
        # Each kept build's style sheet, read without opening its cache: opening a cache by
        # name makes it anew if the new worker has just removed it.
        kept = """caches.keys().then(names => Promise.all(names.map(name =>
            caches.match('site.css', {cacheName: name}).then(r => r ? r.text() : '')
            .then(text => [name, text.includes('a newer build')]))))"""
        try:
            with serve(site) as url:
                browser.navigate(url + "index.html")
                browser.evaluate("navigator.serviceWorker.ready", awaited=True)
                wait_for(lambda: len(browser.evaluate(kept, awaited=True)) == 1, 20,
                         "the first build kept")
                (first, _), = browser.evaluate(kept, awaited=True)
                # Another build: other content, so a cache of another name.
                with open(os.path.join(site, "site.css"), "a") as f:
                    f.write("/* a newer build */\n")
                with open(os.path.join(site, "sw.js")) as f:
                    worker = f.read()
                self.assertIn(first, worker)
                with open(os.path.join(site, "sw.js"), "w") as f:
                    f.write(worker.replace(first, "site-newer"))
                browser.navigate(url + "index.html")
                wait_for(lambda: browser.evaluate(kept, awaited=True) == [["site-newer", True]],
                         20, "the newer build to replace the kept files")
        finally:
            browser.close()
