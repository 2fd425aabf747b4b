#include "TestCertificates.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace orbitrove::testing {

namespace {
void RunOpenssl(const std::string& arguments) {
    const std::string command = "openssl " + arguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("openssl failed: " + command);
}
std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
}  // namespace

TestCertificates MakeTestCertificates(const std::filesystem::path& dir) {
    TestCertificates files{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
    const auto caKey = dir / "ca.key";
    const auto request = dir / "server.csr";
    const auto extensions = dir / "server.ext";
    std::ofstream(extensions) << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                 "basicConstraints=CA:FALSE\n"
                                 "extendedKeyUsage=serverAuth\n";
    const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    RunOpenssl("req -x509 " + ec + " -days 2 -subj '/CN=Orbitrove Test CA' -keyout " + Quoted(caKey) + " -out " +
               Quoted(files.caFile));
    RunOpenssl("req " + ec + " -subj /CN=localhost -keyout " + Quoted(files.serverKey) + " -out " + Quoted(request));
    RunOpenssl("x509 -req -days 2 -in " + Quoted(request) + " -CA " + Quoted(files.caFile) + " -CAkey " +
               Quoted(caKey) + " -CAcreateserial -extfile " + Quoted(extensions) + " -out " +
               Quoted(files.serverCert));
    return files;
}

}  // namespace orbitrove::testing
