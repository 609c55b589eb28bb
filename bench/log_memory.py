#!/usr/bin/env python3
"""Peak memory of refused bridge addresses: the pandori program's peak resident
size (VmHWM) after start-up, then after an untrusted page sent 1,000, 10,000
and 12,000 bridge addresses of 1 MiB each, every one refused with a log line.
The log's own bound is 10,000 lines of at most about 2 KiB: the growth above
start-up is stated against it. Addresses go one at a time (LOG_MEMORY_BATCH
between syncs; the console reads ahead, so larger batches add the addresses in
flight). Usage: log_memory.py [PANDORI]"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from loopback_site import peak_kib, serve_page

program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "pandori")
ADDRESS = "qlbcallback://" + "c" * (1 << 20)
LOG_BOUND_KIB = 10000 * 2
BATCH = int(os.environ.get("LOG_MEMORY_BATCH", "1"))
TOTALS = [int(n) for n in os.environ.get("LOG_MEMORY_TOTALS", "1000,10000,12000").split(",")]

server, site = serve_page()
work = tempfile.mkdtemp(prefix="pandori-logmem-")
child = subprocess.Popen([program, "--site", site, "--data", os.path.join(work, "data"), "--model", "iPhone Simulator"],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE)


def sync():
    """Runs the commands sent so far to their end: an unknown command answers with one error line."""
    child.stdin.write(b"wait\nbench-sync\n")
    child.stdin.flush()
    while True:
        line = child.stdout.readline()
        if not line or line.startswith(b"error:"):
            return


# A document from a host outside the domain list: the filter answers it, nothing is contacted.
child.stdin.write(b"navigate tab:2 http://untrusted.invalid/page.html\n")
sync()
start = peak_kib(child.pid)
sent = 0
peaks = []
command = ("bridge tab:2 " + ADDRESS + "\n").encode()
for total in TOTALS:
    while sent < total:
        # In batches: the console reads ahead of the commands it runs, and
        # unpaced input would measure its queue rather than what stays.
        child.stdin.write(command)
        sent += 1
        if sent % BATCH == 0:
            sync()
    sync()
    peaks.append((total, peak_kib(child.pid)))
child.stdin.write(b"state\n")
child.stdin.flush()
state = child.stdout.readline()
child.communicate(b"quit\n", timeout=120)
server.shutdown()
shutil.rmtree(work, ignore_errors=True)

log = json.loads(state)["log"]
refused = [line for line in log if line.startswith("bridge refused from untrusted page: ccc")]
print("log: %d lines, %d refusals, longest %d bytes" % (len(log), len(refused), max(len(line) for line in log)))
print("peak resident size after start-up: %.1f MiB" % (start / 1024))
for total, peak in peaks:
    print("after %6d refused 1 MiB addresses: %.1f MiB, %.1f MiB above start-up = %.2fx the log's bound (%.1f MiB)"
          % (total, peak / 1024, (peak - start) / 1024, (peak - start) / LOG_BOUND_KIB, LOG_BOUND_KIB / 1024))
