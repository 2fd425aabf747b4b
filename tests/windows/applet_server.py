#!/usr/bin/env python3
"""The applet driver's servers on 127.0.0.1 at an ephemeral port; prints the port and runs until
its standard input closes.

  applet_server.py http FOLDER
  applet_server.py ftp FOLDER

http: GET /<name> answers the file FOLDER/<name>; GET /stall/<name> announces 64 MiB and then
sends a kilobyte every 20 ms, so a download stays in flight until the client aborts (at most a
minute). ftp: anonymous, read-only FOLDER (pyftpdlib), data sent at 256 KiB/s, so that a large
file stays in flight while a small one arrives at once."""
import http.server
import os
import sys
import threading
import time

MODE, FOLDER = sys.argv[1], sys.argv[2]
STALL_SECONDS = 60


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith("/stall/"):
            self.send_response(200)
            self.send_header("Content-Length", str(64 << 20))
            self.end_headers()
            until = time.monotonic() + STALL_SECONDS
            try:
                while time.monotonic() < until:
                    self.wfile.write(b"x" * 1024)
                    self.wfile.flush()
                    time.sleep(0.02)
            except OSError:
                pass
            return
        path = os.path.join(FOLDER, os.path.basename(self.path))
        if not os.path.isfile(path):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(path, "rb") as body:
            data = body.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def serve_ftp():
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import ThreadedFTPServer
    import logging
    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(FOLDER)
    throttled = ThrottledDTPHandler
    throttled.write_limit = 256 * 1024
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.dtp_handler = throttled
    server = ThreadedFTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.address[1]


if MODE == "ftp":
    port = serve_ftp()
else:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
print(port, flush=True)
sys.stdin.read()
