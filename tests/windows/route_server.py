#!/usr/bin/env python3
"""Routes for the Windows transfer tests on 127.0.0.1 at an ephemeral port; prints the port.
With a certificate and key file as arguments it serves https.

Each route plays one server behaviour: conditions, redirect chains, failures, a reply that
stalls in each of its phases, oversized headers, validators with line breaks inside, a proxy's
view of a request. Runs until its standard input closes."""
import http.server
import socket
import sys
import threading
import time
import urllib.parse

BODY = b"hello catalogue\n" * 64
ETAG = '"v1"'
MODIFIED = "Wed, 21 Oct 2026 07:28:00 GMT"
# A stalling reply goes on at most this long, so that a client that left it behind without
# closing its connection (Wine's WinHTTP does) costs nothing once a test is over.
STALL_SECONDS = 60
# Validators that would become header lines of their own if sent back as they are.
BROKEN_ETAGS = {
    "bare-cr": '"v1"\rX-Injected: yes',
    "control": '"v1\x01"',
}

# Connections to this socket complete in the kernel's queue and are never taken: a server that
# accepts and never replies, not even by reading the request.
SILENT = socket.socket()
SILENT.bind(("127.0.0.1", 0))
SILENT.listen(16)


class Routes(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, status, location):
        self.reply(status, b"moved", [("Location", location)])

    def stall(self, opening, more=b"", pause=0.0):
        """Sends opening, then more every pause seconds (nothing when empty) until the client
        goes or STALL_SECONDS pass."""
        self.close_connection = True
        self.wfile.write(opening)
        self.wfile.flush()
        end = time.monotonic() + STALL_SECONDS
        while time.monotonic() < end:
            if more:
                self.wfile.write(more)
                self.wfile.flush()
            if pause or not more:
                time.sleep(pause or 0.2)

    def do_GET(self):
        path = self.path
        if path.startswith("http://"):  # a proxy is asked for the whole address
            whole = urllib.parse.urlsplit(path)
            return self.reply(200, ("proxied %s%s" % (whole.hostname, whole.path)).encode())
        if path == "/plain":
            if self.headers.get("If-None-Match") == ETAG:
                return self.reply(304, headers=[("ETag", ETAG)])
            return self.reply(200, BODY, [("ETag", ETAG), ("Last-Modified", MODIFIED)])
        if path == "/since":
            if self.headers.get("If-Modified-Since") == MODIFIED:
                return self.reply(304)
            return self.reply(200, BODY, [("Last-Modified", MODIFIED)])
        if path == "/large":
            return self.reply(200, b"x" * (4 << 20))
        if path == "/agent":
            return self.reply(200, self.headers.get("User-Agent", "").encode())
        if path == "/moved":
            return self.redirect(301, "/moved-again")
        if path == "/moved-again":
            return self.redirect(308, "/plain")
        if path == "/moved-then-found":
            return self.redirect(301, "/found")
        if path == "/found":
            return self.redirect(302, "plain")  # relative to /found
        if path == "/down":  # served over https: a way down to plain http
            return self.redirect(302, "http://127.0.0.1:9/plain")
        if path == "/loop":
            return self.redirect(302, "/loop")
        if path.startswith("/chain/"):
            left = int(path[len("/chain/"):])
            return self.redirect(307, "/chain/%d" % (left - 1)) if left else self.reply(200, BODY)
        if path == "/no-location":
            return self.reply(302, b"")
        if path == "/busy":
            return self.reply(503, b"busy", [("Retry-After", "120")])
        if path == "/short":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 10)
            self.close_connection = True
            return
        if path == "/silent-port":
            return self.reply(200, str(SILENT.getsockname()[1]).encode())
        if path == "/stall/status":  # the request read, no status line
            return self.stall(b"")
        if path == "/stall/drip":  # the header one byte a second
            return self.stall(b"HTTP/1.1 200 OK\r\nX-Slow: ", b"a", 1.0)
        if path == "/stall/endless-header":  # one header line, as fast as it is taken
            return self.stall(b"HTTP/1.1 200 OK\r\nX-Endless: ", b"a" * 65536)
        if path == "/stall/many-lines":
            lines = b"".join(b"X-Line-%d: v\r\n" % n for n in range(100000))
            self.close_connection = True
            self.wfile.write(b"HTTP/1.1 200 OK\r\n" + lines + b"Content-Length: 2\r\n\r\nok")
            return
        if path in ("/header/lines", "/header/bytes"):  # past the line or the byte limit, at once
            count, width = (300, 10) if path == "/header/lines" else (100, 1000)
            return self.reply(200, BODY, [("X-Line-%d" % n, "v" * width) for n in range(count)])
        if path.startswith("/etag/"):
            return self.reply(200, BODY, [("ETag", BROKEN_ETAGS[path[len("/etag/"):]])])
        if path == "/echo-headers":
            return self.reply(200, str(self.headers).encode("latin-1"))
        if path == "/stall":
            # Part of the body, then nothing until the client gives up.
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            try:
                self.rfile.read(1)
            except ConnectionError:
                pass
            self.close_connection = True
            return
        self.reply(404, b"not found")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], ConnectionError):  # a client that gave up is expected
            super().handle_error(request, client_address)


def main():
    server = Server(("127.0.0.1", 0), Routes)
    if len(sys.argv) == 3:  # https with this certificate and key
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
