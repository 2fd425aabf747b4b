#!/usr/bin/env python3
"""Routes for the Windows transfer tests on 127.0.0.1 at an ephemeral port; prints the port.
With a certificate and key file as arguments it serves https.

Each route plays one server behaviour: conditions, redirect chains, failures, a stalled body,
a proxy's view of a request. Runs until its standard input closes."""
import http.server
import sys
import threading
import urllib.parse

BODY = b"hello catalogue\n" * 64
ETAG = '"v1"'
MODIFIED = "Wed, 21 Oct 2026 07:28:00 GMT"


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
