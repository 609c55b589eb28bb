#!/usr/bin/env python3
"""startupMs of a first start (an empty data folder: the URL cache store does not exist
yet) against a returning start (the same folder again), measured in one run.
Usage: first_start.py [PANDORI] [RUNS]"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "pandori")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10


def startup_ms(data):
    # Nothing listens on port 9 of the loopback address: the pages fail at once, which is fine here.
    out = subprocess.run([program, "--site", "http://127.0.0.1:9", "--data", data, "--model", "iPhone Simulator"],
                         input=b"state\nquit\n", stdout=subprocess.PIPE, timeout=60).stdout
    for line in out.decode().splitlines():
        if line.startswith("{"):
            return json.loads(line)["startupMs"]
    raise SystemExit("no state line")


first, returning = [], []
for _ in range(runs):
    data = tempfile.mkdtemp(prefix="pandori-first-")
    shutil.rmtree(data)
    first.append(startup_ms(data))
    returning.append(startup_ms(data))
    shutil.rmtree(data, ignore_errors=True)
f, r = statistics.median(first), statistics.median(returning)
print("startupMs median over %d runs: first start %.2f ms, returning start %.2f ms, ratio %.2f" % (runs, f, r, f / r))
