"""Headless Chromium driven over the DevTools protocol, and the site served on 127.0.0.1:
what the browser tests and the measurements of the web site share."""

import base64
import contextlib
import itertools
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import serve_site  # noqa: E402

CHROMIUM_FLAGS = [
    "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
]


@contextlib.contextmanager
def serve(folder, sent=None):
    """The folder on a free port of 127.0.0.1, as the site's own server serves it (gzip,
    validators, cache lifetimes): yields its address. Every answer's path and status go into
    `sent` when it is given."""
    with serve_site.server(folder, 0, sent) as server:
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            yield "http://127.0.0.1:%d/" % server.server_address[1]
        finally:
            server.shutdown()


def wait_for(condition, timeout, what):
    """Polls `condition` until it gives a true value, at most `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("timed out waiting for " + what)
        time.sleep(0.02)


def wait_until_kept(tab, timeout=20):
    """Waits until the service worker is in charge and keeps the site's files, in one cache."""
    wait_for(lambda: tab.evaluate(
        "navigator.serviceWorker.ready.then(() => caches.keys()).then(k => k.length === 1 &&"
        " caches.open(k[0])).then(c => c && c.keys()).then(r => r ? r.length : 0)",
        awaited=True) >= 8, timeout, "the kept files")


class Tab:
    """One page of the browser, driven over its own DevTools connection."""

    def __init__(self, websocket_url):
        self.socket = websocket.create_connection(websocket_url, timeout=30,
                                                  suppress_origin=True)
        self.ids = itertools.count(1)
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")

    def call(self, method, **params):
        ident = next(self.ids)
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.events.append(message)

    def evaluate(self, expression, awaited=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=awaited)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def navigate(self, url):
        self.events.clear()
        self.call("Page.navigate", url=url)
        wait_for(lambda: self.evaluate("document.readyState") == "complete", 30, "the page")

    def key(self, code, key, text=None, modifiers=0, windows_code=0):
        """One key pressed and released on the focused element."""
        down = {"type": "keyDown" if text else "rawKeyDown", "code": code, "key": key,
                "modifiers": modifiers, "windowsVirtualKeyCode": windows_code}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", code=code, key=key,
                  modifiers=modifiers, windowsVirtualKeyCode=windows_code)

    def type_text(self, text):
        """Printable ASCII and Enter, as a US keyboard types them."""
        for c in text:
            if c == "\r":
                self.key("Enter", "Enter", "\r", windows_code=13)
            elif c == " ":
                self.key("Space", " ", " ", windows_code=32)
            elif c.isalpha():
                shift = 8 if c.isupper() else 0
                self.key("Key" + c.upper(), c, c, shift, ord(c.upper()))
            elif c.isdigit():
                self.key("Digit" + c, c, c, windows_code=ord(c))
            else:
                codes = {"+": ("Equal", 8, 187), "-": ("Minus", 0, 189), ".": ("Period", 0, 190)}
                code, shift, vk = codes[c]
                self.key(code, c, c, shift, vk)

    def disconnect(self):
        with contextlib.suppress(Exception):
            self.socket.close()

    def screenshot(self):
        """PNG bytes of the page as it shows."""
        return base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])


class Browser(Tab):
    """One headless Chromium with a fresh profile in `profile` (kept between launches, so
    that IndexedDB outlives a restart), and its first tab."""

    def __init__(self, profile, extra_flags=()):
        self.profile = profile
        port_file = os.path.join(profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.process = subprocess.Popen(
            ["chromium", *CHROMIUM_FLAGS, *extra_flags, "--user-data-dir=" + profile,
             "--remote-debugging-port=0", "--window-size=1280,960", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.port = wait_for(lambda: self._read_port(port_file), 30, "chromium to start")
        page = next(t for t in self._targets() if t["type"] == "page")
        super().__init__(page["webSocketDebuggerUrl"])

    @staticmethod
    def _read_port(path):
        try:
            with open(path) as f:
                return f.readline().strip() or None
        except OSError:
            return None

    def _targets(self):
        return json.load(urllib.request.urlopen("http://127.0.0.1:%s/json" % self.port))

    def new_tab(self):
        """A second tab of the same browser, with the same storage."""
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        page = next(t for t in self._targets() if t["id"] == target)
        tab = Tab(page["webSocketDebuggerUrl"])
        tab.target_id = target
        return tab

    def close_tab(self, tab):
        """Closes a tab that new_tab opened, its page with it."""
        tab.disconnect()
        self.call("Target.closeTarget", targetId=tab.target_id)

    def close(self):
        self.disconnect()
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
