#include "NginxServer.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ScriptedHttpServer.h"

namespace orbitrove::testing {

namespace {
std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
}  // namespace

bool NginxServer::installed() { return ::access(kBinary, X_OK) == 0; }

NginxServer::NginxServer(const std::filesystem::path& root, const std::filesystem::path& work,
                         const TestCertificates& tls)
    : work_(work), port_(UnusedLoopbackPort()) {
    std::filesystem::create_directories(work_ / "logs");
    const auto w = work_.string();
    std::ofstream conf(work_ / "nginx.conf");
    // Root would hand the workers to "nobody", who cannot read a test's private folders.
    if (::geteuid() == 0)
        conf << "user root;\n";
    conf << "daemon on;\nworker_processes 1;\npid " << w << "/nginx.pid;\nerror_log " << w
         << "/logs/error.log;\n"
            "events { worker_connections 64; }\n"
            "http {\n"
            "  access_log " << w << "/logs/access.log;\n"
            "  client_body_temp_path " << w << "/body; proxy_temp_path " << w << "/proxy;\n"
            "  fastcgi_temp_path " << w << "/fastcgi; uwsgi_temp_path " << w << "/uwsgi; scgi_temp_path " << w
         << "/scgi;\n"
            "  sendfile on;\n"
            "  server {\n"
            "    listen 127.0.0.1:" << port_ << " ssl;\n"
            "    ssl_certificate " << tls.serverCert.string() << ";\n"
            "    ssl_certificate_key " << tls.serverKey.string() << ";\n"
            "    root " << root.string() << ";\n"
            "  }\n"
            "}\n";
    conf.close();
    // With "daemon on" the command returns once the listening socket is bound.
    const std::string command = std::string(kBinary) + " -p " + Quoted(work_) + " -e " +
                                Quoted(work_ / "logs" / "error.log") + " -c " + Quoted(work_ / "nginx.conf");
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("nginx did not start: " + command);
}

NginxServer::~NginxServer() {
    // The master's pid from its pid file; SIGTERM is a fast stop. Waiting for its exit keeps
    // nginx from writing into the test's folder while the test removes it.
    pid_t pid = 0;
    std::ifstream(work_ / "nginx.pid") >> pid;
    if (pid <= 0)
        return;
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    ::kill(pid, SIGTERM);
    if (exited >= 0) {
        pollfd wait{exited, POLLIN, 0};
        ::poll(&wait, 1, 10000);
        ::close(exited);
    }
}

std::string NginxServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace orbitrove::testing
