#!/usr/bin/env python3
"""Peak memory of one "catpic" upload of a 12-megapixel picture: the pandori
program's peak resident size (VmHWM) after start-up, and again after the user
picked a 4000 x 3000 picture and it was uploaded to a loopback site. The
difference is the upload's own peak. Usage: catpic_memory.py [PANDORI]"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from loopback_site import PageSite, peak_kib, serve_page

program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "pandori")
uploads = []


class UploadSite(PageSite):
    def do_POST(self):
        uploads.append(len(self.rfile.read(int(self.headers["Content-Length"]))))
        self.answer(b"uploaded()", "text/plain")


def png(width, height):
    """An RGB gradient PNG, written without any imaging library."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        g = y * 255 // height
        rows += bytes(v for x in range(0, width) for v in (x * 255 // width, g, (x ^ y) & 0x3F))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 1)) + chunk(b"IEND", b"")


server, site = serve_page(handler=UploadSite)
work = tempfile.mkdtemp(prefix="pandori-catpic-")
picture = os.path.join(work, "photo.png")
with open(picture, "wb") as out:
    out.write(png(4000, 3000))
child = subprocess.Popen([program, "--site", site, "--data", os.path.join(work, "data"), "--model", "iPhone Simulator"],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)


def ask(commands):
    child.stdin.write(commands + "\nwait\nstate\n")
    child.stdin.flush()
    while True:
        line = child.stdout.readline()
        if not line or line.startswith("{"):
            return


ask("")
before = peak_kib(child.pid)
ask("bridge tab:2 qlbcallback://catpic?filetxt=1&bkurl=" + site.replace(":", "%3A").replace("/", "%2F") + "%2Fupload\n"
    "wait\npick " + picture)
after = peak_kib(child.pid)
child.communicate("quit\n", timeout=60)
server.shutdown()
shutil.rmtree(work, ignore_errors=True)
if not uploads:
    sys.exit("no upload reached the site")
print("peak resident size: %.1f MiB after start-up, %.1f MiB after one catpic upload of 4000 x 3000 "
      "(upload body %.1f MiB): the upload's own peak is %.1f MiB, %.1f times the 45.8 MiB RGBA bitmap"
      % (before / 1024, after / 1024, uploads[0] / 1048576, (after - before) / 1024,
         (after - before) / 1024 / (4000 * 3000 * 4 / 1048576)))
