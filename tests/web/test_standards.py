"""The pages as the web's own checks see them: axe-core finds nothing wrong on any screen of
either program, on a phone or a desktop; each page says what it is (its description, a
level-one heading); and each carries a strict content security policy under which every
feature works (drawing, saving, PNG and GIF made in the worker, a shared link, the viewer,
the service worker and the site offline) without one violation."""

import os
import shutil

from browser import serve, wait_for, wait_until_kept
from site_case import DESKTOP, ESC, PHONE, Paths, SiteCase

POLICY = {
    "default-src": "'self'", "script-src": "'self' 'wasm-unsafe-eval'", "style-src": "'self'",
    "img-src": "'self' blob: data:", "worker-src": "'self'", "object-src": "'none'",
}

# The policy's violations seen by the page, from its start.
VIOLATIONS = """window.policyViolations = [];
document.addEventListener('securitypolicyviolation', event => policyViolations.push(
  [event.effectiveDirective, event.blockedURI, event.sourceFile, event.lineNumber]), true);"""


def axe_source():
    path = os.path.join(Paths.audits, "node_modules", "axe-core", "axe.min.js")
    with open(path) as f:
        return f.read()


class Standards(SiteCase):

    def tearDown(self):
        self.end_emulation()

    def axe_violations(self):
        """What axe-core finds wrong with the page as it shows now."""
        if not self.browser.evaluate("typeof axe !== 'undefined'"):
            self.browser.evaluate(self.axe)
        return self.browser.evaluate(
            "axe.run(document).then(r => r.violations.map(v => [v.id, v.impact,"
            " v.nodes.map(n => n.target.join(' '))]))", awaited=True)

    def test_axe_finds_nothing_on_any_screen(self):
        self.axe = axe_source()
        self.open_page()
        name = self.save_picture()
        generator = [("drawing", ""), ("help", "h"), ("colour menu", "c"),
                     ("iterations prompt", "i"), ("options menu", "o"), ("palette menu", "p"),
                     ("exit banner", ESC)]
        viewer = [("prompt", None, ""), ("picture", name, ""), ("ended", name, ESC)]
        for metrics in (PHONE, DESKTOP):
            self.emulate(metrics)
            for screen, keys in generator:
                with self.subTest(page="generator", screen=screen, mobile=metrics["mobile"]):
                    self.open_page()
                    self.wait_until_drawing()
                    self.type_keys(keys)
                    self.assertEqual([], self.axe_violations())
            for screen, words, keys in viewer:
                with self.subTest(page="viewer", screen=screen, mobile=metrics["mobile"]):
                    self.open_page("viewer.html", words)
                    shown = "graphics" if words else "text"
                    wait_for(lambda: self.mode() == shown, 20, "the viewer's " + screen)
                    self.type_keys(keys)
                    self.assertEqual([], self.axe_violations())

    def type_keys(self, keys):
        """The keys, and the screen they lead to."""
        if keys == ESC:
            self.browser.key("Escape", "Escape", windows_code=27)
            wait_for(lambda: self.browser.evaluate("document.body.dataset.ended"), 20,
                     "the program's end")
        elif keys:
            self.browser.type_text(keys)
            wait_for(lambda: self.mode() == "text", 20, "the screen after " + keys)

    def test_each_page_says_what_it_is(self):
        for page, program in [("index.html", "generator"), ("viewer.html", "viewer")]:
            with self.subTest(page=page):
                self.open_page(page, words=None)
                description = self.browser.evaluate(
                    "document.querySelector('meta[name=description]').content")
                self.assertIn("Kaleidoscope Patterns", description)
                self.assertGreater(len(description), 70)
                self.assertIn(program, self.browser.evaluate(
                    "Array.from(document.querySelectorAll('h1')).map(h => h.textContent)"
                    ".join()"))

    def policy_violations(self, browser):
        return browser.evaluate("window.policyViolations")

    def test_every_feature_works_under_the_pages_security_policy(self):
        site = os.path.join(self.work, "site-policy")
        shutil.copytree(Paths.site, site)
        browser = self.new_browser("policy-profile")
        downloads = os.path.join(self.work, "policy-downloads")
        os.makedirs(downloads)
        browser.call("Page.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=VIOLATIONS)
        try:
            with serve(site) as url:
                for page in ("index.html", "viewer.html"):
                    browser.navigate(url + page)
                    self.wait_until_running(browser)
                    policy = browser.evaluate(
                        "document.querySelector('meta[http-equiv=Content-Security-Policy]')"
                        ".content")
                    directives = dict(d.strip().split(" ", 1) for d in policy.split(";"))
                    for directive, sources in POLICY.items():
                        self.assertEqual(sources, directives.get(directive), directive)

                # Drawing, saving, the PNG and the GIF made in the worker, the service worker.
                browser.navigate(url + "index.html?P6")
                self.wait_until_running(browser)
                name = self.save_picture(browser)
                for extension in ("png", "gif"):
                    browser.evaluate("document.querySelector('#pictures li[data-name=\"%s\"]"
                                     " .download-%s').click()" % (name, extension))
                    path = os.path.join(downloads, name + "." + extension)
                    wait_for(lambda: os.path.exists(path) and
                             not os.path.exists(path + ".crdownload"), 60,
                             "the " + extension.upper())
                browser.evaluate("navigator.serviceWorker.ready", awaited=True)
                link = browser.evaluate(
                    "document.querySelector('#pictures li[data-name=\"%s\"] .share-link')"
                    ".dataset.href" % name)
                self.assertEqual([], self.policy_violations(browser))

                # A shared link, and the viewer showing the saved picture.
                browser.navigate(link)
                wait_for(lambda: self.mode(browser) == "graphics", 20, "the linked picture")
                self.assertEqual([], self.policy_violations(browser))
                browser.navigate(url + "viewer.html?" + name)
                wait_for(lambda: self.mode(browser) == "graphics", 20, "the saved picture")
                self.assertEqual([], self.policy_violations(browser))
                wait_until_kept(browser)
            # Offline, from what the service worker kept.
            for page in ("index.html", "viewer.html"):
                browser.navigate(url + page)
                self.wait_until_running(browser)
                self.assertEqual([], self.policy_violations(browser))
            # The watch itself sees what the policy forbids: a style written into the page.
            browser.evaluate("document.body.setAttribute('style', 'color: red')")
            wait_for(lambda: self.policy_violations(browser), 5, "the violation")
            self.assertEqual("style-src-attr", self.policy_violations(browser)[0][0])
        finally:
            browser.close()
