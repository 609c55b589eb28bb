#!/usr/bin/env python3
"""Peak memory of "sharecopy" with large pictures: the pandori program's peak
resident size (VmHWM) above its start-up peak, for one 6000 x 6000 palette PNG,
and for three sharecopy commands of 15 copies each, sent at once; with an opaque
palette (saved as JPEG) and with one transparent colour (saved as PNG). Every
run waits until all pictures are in the album. Usage: sharecopy_memory.py [PANDORI]"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from loopback_site import PageSite, peak_kib, serve_page

program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "pandori")
SIDE = 6000


def palette_png(transparent):
    """A 4-colour palette PNG of SIDE x SIDE, bands of 100 pixels."""
    rows = [b"\x00" + bytes(((x // 100) + k) % 4 for x in range(SIDE)) for k in range(4)]
    data = b"".join(rows[(y // 100) % 4] for y in range(SIDE))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 3, 0, 0, 0))
    out += chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0]))
    if transparent:
        out += chunk(b"tRNS", b"\x00")
    return out + chunk(b"IDAT", zlib.compress(data, 6)) + chunk(b"IEND", b"")


pictures = {}


class Site(PageSite):
    """The page site, and the pictures under /pic/."""

    def do_GET(self):
        path = self.path.split("?")[0]
        if path in pictures:
            self.answer(pictures[path], "image/png")
        else:
            super().do_GET()


def album_count(data):
    for root, dirs, files in os.walk(data):
        if os.path.basename(root) == "PhotoAlbum":
            return len(files)
    return 0


def run(site, name, commands, copies):
    """The peak above start-up, in MiB, of `commands` sharecopy commands of `copies` copies each."""
    work = tempfile.mkdtemp(prefix="pandori-sharecopy-")
    data = os.path.join(work, "data")
    child = subprocess.Popen([program, "--site", site, "--data", data, "--model", "iPhone Simulator"],
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
    child.stdin.write("wait\n")
    child.stdin.flush()
    time.sleep(2)
    before = peak_kib(child.pid)
    address = (site + "/pic/" + name).replace(":", "%3A").replace("/", "%2F")
    for c in range(commands):
        tolpic = "%2C".join(address + "%3Fc%3D" + str(c) + "-" + str(i) for i in range(copies))
        child.stdin.write("bridge tab:2 qlbcallback://sharecopy?copytxt=x&tolpic=" + tolpic + "\n")
    child.stdin.flush()
    deadline = time.time() + 900
    while album_count(data) < commands * copies and time.time() < deadline:
        time.sleep(0.5)
    after = peak_kib(child.pid)
    saved = album_count(data)
    child.communicate("quit\n", timeout=120)
    shutil.rmtree(work, ignore_errors=True)
    if saved < commands * copies:
        sys.exit("only %d of %d pictures reached the album" % (saved, commands * copies))
    return (after - before) / 1024


server, site = serve_page(handler=Site)
pictures["/pic/opaque.png"] = palette_png(False)
pictures["/pic/transparent.png"] = palette_png(True)
for name in ("opaque.png", "transparent.png"):
    one = run(site, name, 1, 1)
    many = run(site, name, 3, 15)
    print("%s: one picture %.1f MiB above start-up; three commands of 15 copies %.1f MiB (%.2fx)" % (name, one, many, many / one))
server.shutdown()
