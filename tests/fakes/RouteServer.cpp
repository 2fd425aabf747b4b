/*
 * Runs a python3 child that serves HTTP or HTTPS on a loopback port the system picks. The
 * constructor writes an empty route table, forks, and reads the port from the child's standard
 * output; the destructor ends the child. From then on the two processes share just two files in
 * the folder: routes.json, which the child reads again for each GET, and requests.log, to which it
 * appends each GET before answering. Routes can therefore change between requests without a
 * restart.
 */
#include "RouteServer.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "FileContents.h"

namespace orbitrove::testing {

namespace {

// An absolute path is needed because execl does not search PATH.
constexpr const char* kPython = "/usr/bin/python3";

// Passed to python3 with -c, so sys.argv[1] is the folder and sys.argv[2] the log; a certificate
// and key after them switch TLS on. Content-Length is taken from the whole body even when less is
// sent: a body of 1000 bytes with "cut": 100 announces 1000, sends 100 and closes. Compression
// comes first, so "cut" and "stall" then count compressed bytes.
constexpr const char* kServer = R"PY(
import gzip, http.server, json, os, socket, ssl, sys
folder, log_path = sys.argv[1], sys.argv[2]
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args): pass
    def do_GET(self):
        with open(log_path, "a") as log:
            log.write(json.dumps({"method": "GET", "path": self.path,
                                  "headers": {k.lower(): v for k, v in self.headers.items()}}) + "\n")
        with open(os.path.join(folder, "routes.json")) as f:
            route = json.load(f).get(self.path)
        if route is None:
            return self.reply(404, {}, b"no such file\n")
        headers = {}
        if "etag" in route: headers["ETag"] = route["etag"]
        if "last_modified" in route: headers["Last-Modified"] = route["last_modified"]
        headers.update(route.get("headers", {}))
        if "location" in route:
            headers["Location"] = route["location"]
            return self.reply(route.get("status", 302), headers, b"moved\n")
        if ("etag" in route and self.headers.get("If-None-Match") == route["etag"]) or \
           ("etag" not in route and "last_modified" in route and
            self.headers.get("If-Modified-Since") == route["last_modified"]):
            return self.reply(304, headers, None)
        if "file" in route:
            with open(os.path.join(folder, route["file"]), "rb") as f: body = f.read()
        else:
            body = route.get("body", "").encode()
        if route.get("compress"):
            body = gzip.compress(body)
            headers["Content-Encoding"] = "gzip"
        if route.get("together"):
            return self.together(headers, body)
        self.reply(route.get("status", 200), headers, body, route.get("cut"), route.get("stall"))
    def together(self, headers, body):
        # The whole reply as many small TLS records in one TCP segment, the connection kept open.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 1)
        self.send_response(200)
        for k, v in headers.items(): self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        for at in range(0, len(body), 64): self.wfile.write(body[at:at + 64])
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 0)
        try: self.rfile.read(1)  # until the client hangs up
        except OSError: pass
        self.close_connection = True
    def reply(self, status, headers, body, cut=None, stall=None):
        self.send_response(status)
        for k, v in headers.items(): self.send_header(k, v)
        if body is not None: self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if body is None: return
        sent = body if cut is None and stall is None else body[:cut if cut is not None else stall]
        self.wfile.write(sent)
        self.wfile.flush()
        if stall is not None:
            try: self.rfile.read(1)  # until the client hangs up
            except OSError: pass
        self.close_connection = True
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

}  // namespace

RouteServer::RouteServer(const std::filesystem::path& folder, const TestCertificates* tls)
    : folder_(folder), tls_(tls != nullptr) {
    // The table has to exist before the child serves, because its handler opens routes.json for
    // every GET.
    std::filesystem::create_directories(folder_);
    setRoutes("{}");
    // Both ends close on exec, but the copy that dup2 makes on standard output stays open. With
    // the parent's write end closed as well, a child that dies early ends the read below instead
    // of leaving it waiting.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // These strings are built before the fork so that the child allocates nothing between fork and
    // exec, where another thread's lock on the heap could block it for good.
    const std::string folderText = folder_.string();
    const std::string logText = (folder_ / "requests.log").string();
    const std::string cert = tls ? tls->serverCert.string() : std::string();
    const std::string key = tls ? tls->serverKey.string() : std::string();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        // Clients that hang up mid-reply are the point of several tests: no tracebacks.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        // With certificates the script sees five arguments including "-c", otherwise three; its
        // test for more than three picks TLS.
        if (tls)
            ::execl(kPython, kPython, "-c", kServer, folderText.c_str(), logText.c_str(), cert.c_str(), key.c_str(),
                    static_cast<char*>(nullptr));
        else
            ::execl(kPython, kPython, "-c", kServer, folderText.c_str(), logText.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The port line comes once the socket listens: no waiting beyond that read.
    FILE* out = ::fdopen(pipeFds[0], "r");
    unsigned port = 0;
    const bool read = out && std::fscanf(out, "%u", &port) == 1;
    if (out)
        std::fclose(out);
    // The destructor does not run when a constructor throws, so the child has to be ended and
    // reaped here.
    if (!read || port == 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("the python3 test server did not start");
    }
    port_ = static_cast<std::uint16_t>(port);
}

RouteServer::~RouteServer() {
    // Waiting after the signal reaps the child, so no zombie stays behind and the port is free
    // once this returns.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string RouteServer::url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void RouteServer::setRoutes(const std::string& json) { WriteFile(folder_ / "routes.json", json); }

// A request is logged before its reply is sent, so once the client has a reply its request is
// listed here. With no log yet the stream fails to open and the result is empty. Nothing here
// clears the log, so a folder used before brings its old lines along.
std::vector<std::string> RouteServer::requests() const {
    std::vector<std::string> lines;
    std::ifstream log(folder_ / "requests.log");
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace orbitrove::testing
