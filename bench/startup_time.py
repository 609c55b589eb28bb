#!/usr/bin/env python3
"""Start-up time of the pandori program: from spawning the process until the
first page request reaches a loopback site. Usage: startup_time.py [PANDORI] [RUNS]"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from loopback_site import serve_page

program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "pandori")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
first_request = threading.Event()

server, site = serve_page(on_get=first_request.set)
samples = []
for _ in range(runs):
    data = tempfile.mkdtemp(prefix="pandori-startup-")
    first_request.clear()
    started = time.perf_counter()
    child = subprocess.Popen([program, "--site", site, "--data", data, "--model", "iPhone Simulator"],
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    if first_request.wait(10):
        samples.append((time.perf_counter() - started) * 1000)
    child.communicate(b"quit\n", timeout=30)
    shutil.rmtree(data, ignore_errors=True)
server.shutdown()
if not samples:
    sys.exit("no request reached the site")
print("start-up to first page request: median %.1f ms, min %.1f ms, max %.1f ms over %d runs"
      % (statistics.median(samples), min(samples), max(samples), len(samples)))
