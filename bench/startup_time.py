#!/usr/bin/env python3
"""Start-up time of the pandori program against one curl process fetching the same
page, in one run: from spawning the process until its request for the start page
(not the activation's fetches) reaches a loopback site. Runs alternate between the
two; each start of the program has an empty data folder (a first start).
Usage: startup_time.py [PANDORI] [RUNS]"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from loopback_site import PageSite, serve_page

PAGE_PATH = "/home/index.html"
program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "pandori")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
curl = shutil.which("curl") or sys.exit("curl is missing (scripts/install-deps.sh installs it)")
page_requested = threading.Event()
# When the page request arrived, taken by the site's own thread: the waiting thread may
# only get to run milliseconds later.
requested_at = [0.0]


class StartSite(PageSite):
    def do_GET(self):
        if self.path == PAGE_PATH and not page_requested.is_set():
            requested_at[0] = time.perf_counter()
            page_requested.set()
        try:
            self.answer(b"<html><body>page</body></html>", "text/html; charset=utf-8")
        except BrokenPipeError:
            pass  # a program that quit before its page arrived


def until_page_request(command, stdin=None):
    """Milliseconds from spawning `command` until its page request arrived, or None."""
    page_requested.clear()
    started = time.perf_counter()
    child = subprocess.Popen(command, stdin=subprocess.PIPE if stdin else subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    arrived = page_requested.wait(10)
    elapsed = (requested_at[0] - started) * 1000
    child.communicate(stdin, timeout=30)
    return elapsed if arrived else None


server, site = serve_page(handler=StartSite)
client, peer = [], []
for _ in range(runs):
    data = tempfile.mkdtemp(prefix="pandori-startup-")
    client.append(until_page_request([program, "--site", site, "--data", data, "--model", "iPhone Simulator"], b"quit\n"))
    shutil.rmtree(data, ignore_errors=True)
    peer.append(until_page_request([curl, "-s", "-o", "/dev/null", site + PAGE_PATH]))
server.shutdown()
client = [ms for ms in client if ms is not None]
peer = [ms for ms in peer if ms is not None]
if not client or not peer:
    sys.exit("the page request never reached the site (program: %d of %d runs, curl: %d)" % (len(client), runs, len(peer)))
c, p = statistics.median(client), statistics.median(peer)
print("spawn to the start page's request, median of %d runs: program %.1f ms (min %.1f), one curl process %.1f ms (min %.1f); "
      "ratio %.2f" % (runs, c, min(client), p, min(peer), c / p))
