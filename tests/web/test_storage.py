"""Saved pictures in the browser's lasting storage: only whole pictures are kept, two tabs
saving at the same moment keep both, a full or missing or deleted storage never stops the
program and is told, and a picture deleted in one tab goes from every tab."""

from browser import wait_for
from site_case import SiteCase, desktop_screen, expected_picture

NO_STORAGE = "Object.defineProperty(window, 'indexedDB', {value: undefined});"


class Storage(SiteCase):

    def picture_keys(self, names):
        return {"/pictures/%s.%s" % (n, e) for n in names for e in ("bld", "plt", "txt")}

    def test_only_whole_pictures_are_kept_and_temporary_names_go_at_start(self):
        self.open_page()
        self.browser.evaluate("""new Promise(resolve => {
            const open = indexedDB.open('/pictures');
            open.onsuccess = () => {
              const t = open.result.transaction('FILE_DATA', 'readwrite');
              t.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 33188,
                contents: new Uint8Array(10)}, '/pictures/.tivoln7.bld.42.1.tmp');
              t.oncomplete = () => { open.result.close(); resolve(); };
            };
          })""", awaited=True)
        self.open_page()
        wait_for(lambda: not any(k.endswith(".tmp") for k in self.stored_keys()), 10,
                 "the temporary file's removal")
        names = [self.save_picture() for _ in range(3)]
        wait_for(lambda: self.picture_keys(names) <= set(self.stored_keys()), 10,
                 "the pictures kept")
        self.assertEqual(set(), {k for k in self.stored_keys()
                                 if k.endswith(".tmp") or k.split("/")[-1].startswith(".")})
        self.assertEqual([], [n for n in self.browser.evaluate("FS.readdir('/pictures')")
                              if n.endswith(".tmp")])

    def test_two_tabs_saving_at_the_same_moment_keep_both(self):
        other = self.browser.new_tab()
        try:
            tabs = [self.browser, other]
            for tab in tabs:
                self.open_page(tab=tab)
            for tab in tabs:
                self.pause(tab)
            own = [self.canvas(tab)[2] for tab in tabs]
            self.assertNotEqual(own[0], own[1])
            start = set(self.saved_names())
            for round in range(20):
                for tab in tabs:
                    tab.evaluate("Module.page.sendKey('KeyS', 's')")
                wait_for(lambda: all(len(set(self.saved_names(t)) - start) == 2 * (round + 1)
                                     for t in tabs), 20, "both pictures of round %d" % round)
            names = set(self.saved_names()) - start
            self.assertEqual(names, set(self.saved_names(other)) - start)
            # Each name holds one tab's picture, the same in both tabs, twenty for each tab.
            whose = []
            for name in names:
                files = [self.folder_file("/pictures/%s.bld" % name, tab) for tab in tabs]
                self.assertEqual(files[0], files[1], name)
                palette = self.folder_file("/pictures/%s.plt" % name)
                whose.append(next(i for i, tab in enumerate(tabs)
                                  if expected_picture(files[0], palette) == own[i]))
            self.assertEqual([20, 20], [whose.count(0), whose.count(1)])
        finally:
            self.browser.close_tab(other)

    def test_a_full_storage_is_told_and_the_program_goes_on(self):
        self.open_page()
        self.wait_until_drawing()
        origin = self.url.rstrip("/")
        used = self.browser.evaluate("navigator.storage.estimate().then(e => e.usage)",
                                     awaited=True)
        self.browser.call("Storage.overrideQuotaForOrigin", origin=origin, quotaSize=used + 2000)
        try:
            name = self.save_picture()
            wait_for(lambda: "full" in self.status(), 10, "the note")
            self.assertIn(name, self.status())
            self.browser.type_text("h")
            self.wait_for_text(desktop_screen("h"), "the help screen after the failed keep")
            self.browser.key("Escape", "Escape", windows_code=27)
            wait_for(lambda: self.mode() == "graphics", 20, "drawing again")
        finally:
            self.browser.call("Storage.overrideQuotaForOrigin", origin=origin)
        later = self.save_picture()
        wait_for(lambda: self.picture_keys([name, later]) <= set(self.stored_keys()), 10,
                 "both pictures kept once there is room")
        self.assertEqual("", self.status())

    def test_without_indexeddb_the_programs_run_and_say_so(self):
        script = self.browser.call("Page.addScriptToEvaluateOnNewDocument",
                                   source=NO_STORAGE)["identifier"]
        try:
            for page in ("index.html", "viewer.html"):
                with self.subTest(page=page):
                    self.open_page(page)
                    self.assertIn("no storage", self.status())
                    self.assertTrue(self.browser.evaluate(
                        "document.getElementById('status').getBoundingClientRect().bottom"
                        " <= innerHeight"))
            self.open_page()
            name = self.save_picture()
            self.assertIn(name, self.status())
        finally:
            self.browser.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)

    def test_cleared_pictures_stay_gone_and_the_storage_is_opened_again(self):
        # The storage deleted by a page, or the site's data cleared by the browser, with the
        # tab open: the next save is kept, and the cleared pictures are not written back.
        origin = self.url.rstrip("/")
        clearings = {
            "deleted": lambda: self.browser.evaluate(
                "new Promise((resolve, reject) => { const d = "
                "indexedDB.deleteDatabase('/pictures'); d.onsuccess = resolve; "
                "d.onerror = reject; d.onblocked = () => reject('blocked'); })", awaited=True),
            "cleared": lambda: self.browser.call("Storage.clearDataForOrigin", origin=origin,
                                                 storageTypes="all"),
        }
        for how, clear in clearings.items():
            with self.subTest(how=how):
                self.open_page()
                cleared = {self.save_picture(), self.save_picture()}
                wait_for(lambda: self.picture_keys(cleared) <= set(self.stored_keys()), 10,
                         "the pictures kept")
                clear()
                later = self.save_picture()
                wait_for(lambda: self.picture_keys([later]) <= set(self.stored_keys()), 10,
                         "the later picture kept")
                self.assertEqual(set(), self.picture_keys(cleared) & set(self.stored_keys()))
                self.assertEqual([later], self.saved_names())
                other = self.browser.new_tab()
                try:
                    self.open_page(tab=other)
                    self.assertEqual([later], self.saved_names(other))
                finally:
                    self.browser.close_tab(other)
                self.browser.evaluate("Module.page.deletePicture(%r)" % later, awaited=True)

    def test_a_picture_is_kept_whole_or_not_at_all(self):
        # The storage refuses the palette of the next picture (a request that fails); none of
        # its files is kept, and it is kept whole at the next save.
        self.open_page()
        self.wait_until_drawing()
        self.browser.evaluate("""window.realPut = IDBObjectStore.prototype.put;
            IDBObjectStore.prototype.put = function (value, key) {
              if (String(key).endsWith('.plt')) {
                realPut.call(this, value, key);
                return this.add(value, key);  // the key is there now: this request fails
              }
              return realPut.call(this, value, key);
            };""")
        refused = self.save_picture()
        wait_for(lambda: "page only" in self.status(), 10, "the note")
        self.assertIn(refused, self.status())
        self.assertEqual(set(), self.picture_keys([refused]) & set(self.stored_keys()))
        self.browser.evaluate("IDBObjectStore.prototype.put = realPut")
        later = self.save_picture()
        wait_for(lambda: self.picture_keys([refused, later]) <= set(self.stored_keys()), 10,
                 "both pictures kept")
        self.assertEqual("", self.status())

    def test_a_picture_deleted_after_confirming_goes_from_every_tab(self):
        self.open_page()
        name = self.save_picture()
        other = self.browser.new_tab()
        try:
            self.open_page(tab=other)
            self.assertIn(name, self.saved_names(other))
            item = "#pictures li[data-name=\"%s\"]" % name
            self.browser.evaluate("document.querySelector('%s .delete').click()" % item)
            self.browser.evaluate("document.querySelector('%s .delete-cancel').click()" % item)
            self.assertIn(name, self.saved_names())
            self.browser.evaluate("document.querySelector('%s .delete').click()" % item)
            self.browser.evaluate("document.querySelector('%s .delete-confirm').click()" % item)
            for tab in (self.browser, other):
                wait_for(lambda: name not in self.saved_names(tab), 10, "the picture to go")
            self.assertFalse(self.picture_keys([name]) & set(self.stored_keys()))
        finally:
            self.browser.close_tab(other)
        self.open_page()
        self.assertNotIn(name, self.saved_names())
