"""What the program benchmarks share: a loopback site that answers every GET
with a small page, and a process's peak resident size."""
import http.server
import threading

PAGE = b"<html><body>page</body></html>"


class PageSite(http.server.BaseHTTPRequestHandler):
    """Answers every GET with PAGE; subclasses add what else they answer."""
    on_get = None

    def do_GET(self):
        if self.on_get:
            self.on_get()
        self.answer(PAGE, "text/html; charset=utf-8")

    def answer(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve_page(on_get=None, handler=PageSite):
    """Starts `handler`'s site on 127.0.0.1 (a free port) on a thread of its own;
    returns the server and its address. `on_get` runs at every GET."""
    site = type("Site", (handler,), {"on_get": staticmethod(on_get) if on_get else None})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), site)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d" % server.server_address[1]


def peak_kib(pid):
    """The process's peak resident size (VmHWM) in KiB."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0
