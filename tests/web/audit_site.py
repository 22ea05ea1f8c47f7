"""Lighthouse on both pages, as a phone and as a desktop sees them, with the site served as a
host serves it (web/serve_site.py): accessibility, search and best practices must score 100,
and performance, the median of three runs (Lighthouse's simulated throttling), must reach 90
on a phone and 100 on a desktop. Lighthouse times the page's own tasks on this machine, so the
audit wants a machine that is not busy with other work: `./dev test` runs it last.

    audit_site.py SITE_DIR AUDITS_DIR

AUDITS_DIR holds the audits' npm packages (tests/web/audits, installed there with npm ci).
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import serve_site  # noqa: E402

from browser import CHROMIUM_FLAGS  # noqa: E402

PAGES = ("index.html", "viewer.html")
FORMS = {"mobile": 90, "desktop": 100}  # the performance goal of each
HELD = ("accessibility", "seo", "best-practices")
RUNS = 3


def lighthouse(audits, url, form, profile):
    """One Lighthouse run: the report's categories and the performance metrics shown."""
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        command = [os.path.join(audits, "node_modules", ".bin", "lighthouse"), url, "--quiet",
                   "--chrome-path=/usr/bin/chromium",
                   "--chrome-flags=" + " ".join(CHROMIUM_FLAGS + ["--user-data-dir=" + profile]),
                   "--only-categories=performance," + ",".join(HELD),
                   "--output=json", "--output-path=" + report.name]
        if form == "desktop":
            command.append("--preset=desktop")
        subprocess.run(command, check=True, timeout=300, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        result = json.load(report)
    scores = {name: round(100 * category["score"])
              for name, category in result["categories"].items()}
    metrics = {name: result["audits"][name]["displayValue"]
               for name in ("first-contentful-paint", "largest-contentful-paint",
                            "total-blocking-time", "cumulative-layout-shift", "speed-index")}
    failed = {name: [audit for audit in category["auditRefs"]
                     if result["audits"][audit["id"]]["score"] not in (None, 1)]
              for name, category in result["categories"].items()}
    return scores, metrics, {name: [a["id"] for a in refs] for name, refs in failed.items()}


def main(site, audits):
    problems = []
    with serve_site.server(site) as server:
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = "http://127.0.0.1:%d/" % server.server_address[1]
        with tempfile.TemporaryDirectory() as work:
            for page in PAGES:
                for form, goal in FORMS.items():
                    runs = []
                    for run in range(RUNS):
                        profile = os.path.join(work, "%s-%s-%d" % (page, form, run))
                        runs.append(lighthouse(audits, url + page, form, profile))
                    performance = statistics.median(r[0]["performance"] for r in runs)
                    scores, metrics, failed = runs[0]
                    print("%-12s %-8s performance %3d (runs %s; goal %d), %s; %s" % (
                        page, form, performance, ", ".join(str(r[0]["performance"]) for r in runs),
                        goal, ", ".join("%s %d" % (name, scores[name]) for name in HELD),
                        ", ".join("%s %s" % (name.split("-")[0], value)
                                  for name, value in metrics.items())), flush=True)
                    for name in HELD:
                        if scores[name] < 100:
                            problems.append("%s %s: %s %d (%s)" % (
                                page, form, name, scores[name], ", ".join(failed[name])))
                    if performance < goal:
                        problems.append("%s %s: performance %d below %d" % (
                            page, form, performance, goal))
        server.shutdown()
    for problem in problems:
        print("FAILED: " + problem)
    print("%d passed, %d failed" % (len(PAGES) * len(FORMS) * (len(HELD) + 1)
                                    - len(problems), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
