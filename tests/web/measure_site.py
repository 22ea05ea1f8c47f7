"""Measures the web site in headless Chromium (no pass or fail; the figures are for people):
its weight (the icons of the installed site apart), the bytes that a first visit fetches (the
page's and its service worker's fetches, as gzip would send them), the time to the first drawn
picture on the first visit, on later ones and with the server stopped, the wall time of a
pattern at the default pace, the browser's CPU while drawing against a bare page that paints a
320x200 canvas 33 times a second, and the longest task that blocked the page, while it loaded
and drew and while a saved picture's GIF was made.

    measure_site.py SITE_DIR WORK_DIR
"""

import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, serve, wait_for, wait_until_kept  # noqa: E402

BARE_PAGE = """<!doctype html><html><body style="margin:0;background:#000">
<canvas id="c" width="320" height="200" style="width:100vw;image-rendering:pixelated"></canvas>
<script>
const context = document.getElementById('c').getContext('2d');
const picture = context.createImageData(320, 200);
let frame = 0;
setInterval(() => {
  frame++;
  for (let i = 0; i < picture.data.length; i += 4) {
    picture.data[i] = (i + frame) & 255; picture.data[i + 1] = frame & 255;
    picture.data[i + 2] = (i >> 8) & 255; picture.data[i + 3] = 255;
  }
  context.putImageData(picture, 0, 0);
}, 1000 / 33);
</script></body></html>"""

LONG_TASKS = """window.longTasks = [];
new PerformanceObserver(list => longTasks.push(...list.getEntries().map(e => e.duration)))
  .observe({type: 'longtask', buffered: true});
window.frameGaps = [];
(function frame(last) { requestAnimationFrame(now => {
  if (last !== undefined) frameGaps.push(now - last); frame(now); }); })();"""


def cpu_seconds(root_pid):
    """User and system CPU of a process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append((int(entry), fields))
            except OSError:
                pass
    total, stack = 0, [root_pid]
    with open("/proc/%d/stat" % root_pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    total += int(fields[11]) + int(fields[12])
    while stack:
        for pid, fields in children.get(stack.pop(), []):
            total += int(fields[11]) + int(fields[12])
            stack.append(pid)
    return total / os.sysconf("SC_CLK_TCK")


def cpu_over(browser, seconds):
    start = cpu_seconds(browser.process.pid)
    time.sleep(seconds)
    return (cpu_seconds(browser.process.pid) - start) / seconds


def main(site, work):
    os.makedirs(work, exist_ok=True)
    folder = tempfile.mkdtemp(dir=work)
    try:
        print("weight (gzip -9):")
        total = 0
        for name in sorted(os.listdir(site)):
            with open(os.path.join(site, name), "rb") as f:
                size = len(gzip.compress(f.read(), 9))
            icon = name.startswith("icon-")
            total += 0 if icon else size
            print("  %-20s %7d bytes%s" % (name, size, " (an icon, not counted)" if icon else ""))
        print("  %-20s %7d bytes" % ("all", total))

        with open(os.path.join(folder, "bare.html"), "w") as f:
            f.write(BARE_PAGE)
        with serve(folder) as bare_url:
            browser = Browser(os.path.join(folder, "profile"))
            try:
                sent = []
                with serve(site, sent) as url:
                    measure_site_pages(browser, url, bare_url, site, sent)
                # The server is gone: the page starts from what the browser kept.
                if os.path.exists(os.path.join(site, "sw.js")):
                    browser.navigate(url + "index.html")
                    offline = wait_for(lambda: browser.evaluate(
                        "performance.getEntriesByName('first-drawn')[0]?.startTime"), 20,
                        "a drawn picture with the server stopped")
                    print("navigation to the first drawn picture with the server stopped: "
                          "%.0f ms" % offline)
            finally:
                browser.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def first_visit_bytes(browser, site, sent):
    """What the first visit fetched whole, once the service worker has kept the site."""
    wait_until_kept(browser, 30)
    total = 0
    fetched = [path for path, status in sent if status == 200]
    for name in sorted(set(fetched)):
        if name.startswith("icon-") or not os.path.isfile(os.path.join(site, name)):
            continue
        with open(os.path.join(site, name), "rb") as f:
            total += fetched.count(name) * len(gzip.compress(f.read(), 9))
    print("first visit over the network (gzip -9, icons apart): %d bytes; fetched whole: %s"
          % (total, ", ".join("%s %d" % (n, fetched.count(n)) for n in sorted(set(fetched)))))


def measure_site_pages(browser, url, bare_url, site, sent):
    """The first visit's bytes, the first drawn picture on the first visit and later ones, the
    pace, CPU and tasks."""
    browser.call("Page.addScriptToEvaluateOnNewDocument", source=LONG_TASKS)
    firsts = []
    for visit in range(5):
        browser.navigate(url + "index.html")
        firsts.append(wait_for(lambda: browser.evaluate(
            "performance.getEntriesByName('first-drawn')[0]?.startTime"), 20,
            "a drawn picture"))
        if visit == 0:
            first_visit_bytes(browser, site, sent)
    print("navigation to the first drawn picture: %s ms (median %.0f ms)" % (
        ", ".join("%.0f" % t for t in firsts), statistics.median(firsts)))

    # Pattern ends at the default pace, on the last page loaded.
    ends = []
    seen = browser.evaluate("Module._webPatternsCompleted()")
    deadline = time.monotonic() + 30
    while len(ends) < 7 and time.monotonic() < deadline:
        count = browser.evaluate("Module._webPatternsCompleted()")
        if count != seen:
            ends.append(browser.evaluate("performance.now()"))
            seen = count
        time.sleep(0.005)
    periods = [(b - a) / 1000 for a, b in zip(ends, ends[1:])]
    print("pattern wall time: %s s (mean %.3f s)" % (
        ", ".join("%.3f" % p for p in periods), statistics.mean(periods)))

    drawing = cpu_over(browser, 10)
    tasks = browser.evaluate("longTasks")
    gaps = browser.evaluate("frameGaps")

    # A saved picture's GIF, made while the page draws.
    browser.call("Page.setDownloadBehavior", behavior="deny")
    browser.evaluate("window.longTasks = []; window.gifMade = false;"
                     "const download = Module.page.download;"
                     "Module.page.download = (...a) => { gifMade = true; download(...a); };"
                     "Module.page.sendKey('KeyS', 's')")
    wait_for(lambda: browser.evaluate("!!document.querySelector('#pictures .download-gif')"),
             20, "the saved picture")
    browser.evaluate("document.querySelector('#pictures .download-gif').click()")
    wait_for(lambda: browser.evaluate("gifMade"), 60, "the GIF")
    gif_tasks = browser.evaluate("longTasks")
    browser.navigate(bare_url + "bare.html")
    time.sleep(2)
    bare = cpu_over(browser, 10)
    print("browser CPU while drawing: %.1f%% of a core; bare 33 fps canvas page: "
          "%.1f%%; ratio %.2f" % (100 * drawing, 100 * bare, drawing / bare))
    print("long tasks (over 50 ms) while loading and drawing: %d%s" % (
        len(tasks), ", longest %.0f ms" % max(tasks) if tasks else ""))
    print("long tasks (over 50 ms) while a GIF was made: %d%s" % (
        len(gif_tasks), ", longest %.0f ms" % max(gif_tasks) if gif_tasks else ""))
    print("longest gap between animation frames while drawing: %.1f ms "
          "(over %d frames)" % (max(gaps), len(gaps)))


if __name__ == "__main__":
    main(*sys.argv[1:3])
