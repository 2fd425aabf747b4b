// The real window on a temporary store, shown under Xvfb with accessibility on, and a pyatspi
// script (its arguments) that finds each command on the accessibility bus by its name and
// presses it. The script checks what the bus shows after each press (a panel shown or gone,
// the status log's lines); this program checks what only the store and the folder show, once
// the script has ended.
//   a11y_bus_app PYTHON SCRIPT
#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <arpa/inet.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ScriptedHttpServer.h"
#include "download/AsteroidFetch.h"
#include "settings/AppSettings.h"
#include "support/MainFormFixture.h"
#include "ui/DirectoryTree.h"

using namespace orbitrove;
namespace stdfs = std::filesystem;

namespace {

// A loopback port that nothing listens on: the asteroid command's connection is refused.
std::uint16_t ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string ReadFile(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int failures = 0;
void Expect(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    failures += ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("orbitrove-a11y-check");
    if (argc < 3) {
        std::fprintf(stderr, "usage: a11y_bus_app PYTHON SCRIPT\n");
        return 2;
    }

    const std::string comets = testing::SampleBody(3000);
    const std::string satellites = testing::SampleBody(2000);
    // The script changes both URLs first, then fetches from the new ones.
    testing::ScriptedHttpServer server({testing::HttpReply::raw(testing::HttpResponse(200, "OK", comets)),
                                        testing::HttpReply::raw(testing::HttpResponse(200, "OK", satellites))});
    const std::string cometUrl = server.url("/new-comets.txt");
    const std::string satelliteUrl = server.url("/new-satellites.tle");

    testing::MainFormFixture f;
    f.provision();
    f.storeUrl("comet", server.url("/old-comets.txt"));
    f.storeUrl("satellite", server.url("/old-satellites.tle"));
    f.storeAsteroidType("SkyMap.cat");
    f.builtins.mpcorbServer = f.builtins.astorbServer = "127.0.0.1";
    f.builtins.ftpPort = ClosedPort();
    // The fixture's folders under /tmp stand for a drive, whatever /tmp is on this machine.
    ui::DirectoryTree::setMountTable(QString());
    ui::TMainForm& form = f.start();
    form.activateWindow();

    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    int scriptExit = -1;
    QObject::connect(&script, &QProcess::finished, &app, [&](int code, QProcess::ExitStatus status) {
        scriptExit = status == QProcess::NormalExit ? code : -1;
        app.quit();
    });
    QObject::connect(&script, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            app.quit();
    });
    script.start(QString::fromLocal8Bit(argv[1]),
                 {QString::fromLocal8Bit(argv[2]), QApplication::applicationName(), QString::number(::getpid()),
                  QString::fromStdString(cometUrl), QString::fromStdString(satelliteUrl)});
    app.exec();

    Expect(scriptExit == 0, "the script found and pressed every command");
    namespace keys = settings::keys;
    namespace values = settings::values;
    Expect(f.store.string(keys::kCometUrl, values::kCurrentUrl) == cometUrl, "change comet URL stored the new URL");
    Expect(f.store.string(keys::kSatelliteUrl, values::kCurrentUrl) == satelliteUrl,
           "change satellite URL stored the new URL");
    Expect(f.store.string(keys::kAst, values::kAsteroidType) == std::string("MPCORB.DAT"),
           "change asteroid catalogue type stored the type chosen on the bus");
    Expect(f.store.string(keys::kPath, values::kSetPath) == f.downloadDir(),
           "change download directory stored the selected directory");
    Expect(ReadFile(stdfs::path(f.downloadDir()) / "comet.cat") == comets, "Download COMET data fetched comet.cat");
    Expect(ReadFile(stdfs::path(f.downloadDir()) / "satellite.tle") == satellites,
           "Download SATELLITE data fetched satellite.tle");
    const auto texts = f.dialogs.texts();
    Expect(std::find(texts.begin(), texts.end(), download::kHostUnreachable) != texts.end(),
           "Download ASTEROID data reported the unreachable host");
    server.stop();
    const auto requests = server.requests();
    Expect(requests.size() == 2 && requests[0].find("GET /new-comets.txt ") == 0 &&
               requests[1].find("GET /new-satellites.tle ") == 0,
           "the fetches used the URLs changed through the bus");
    return failures == 0 ? 0 : 1;
}
