#include "download/DownloadSession.h"

#include "download/AsteroidFetch.h"
#include "download/HttpFetch.h"
#include "download/net/FtpClient.h"
#include "download/net/HttpClient.h"
#include "fs/Files.h"
#include "ports/GuardedRun.h"
#include "settings/AppSettings.h"

namespace orbitrove::download {

// An HTTP body's maximum is its declared length; one of unknown length ends on a full bar.
class DownloadSession::HttpProgress : public ports::TransferEvents {
public:
    explicit HttpProgress(ports::TransferDisplay& display) : display_(display) {}
    void workBegin(std::int32_t maximum) override { display_.transferBegin(maximum, ports::UnknownLength::EndsFull); }
    void work(std::int32_t count) override { display_.transferProgress(count); }
    void workEnd() override { display_.transferEnd(); }

private:
    ports::TransferDisplay& display_;
};

// The FTP client announces no length of its own: the size the server gave for the file stands
// in for it, and a file of unannounced size leaves the bar empty.
class DownloadSession::FtpProgress : public ports::TransferEvents {
public:
    FtpProgress(ports::TransferDisplay& display, const std::int32_t& announced)
        : display_(display), announced_(announced) {}
    void workBegin(std::int32_t) override { display_.transferBegin(announced_, ports::UnknownLength::EndsEmpty); }
    void work(std::int32_t count) override { display_.transferProgress(count); }
    void workEnd() override { display_.transferEnd(); }

private:
    ports::TransferDisplay& display_;
    const std::int32_t& announced_;
};

DownloadSession::DownloadSession(const settings::StoreLocations& locations, SessionPorts ports,
                                 BuiltinSettings builtins)
    : locations_(locations),
      ports_(std::move(ports)),
      builtins_(std::move(builtins)),
      httpProgress_(std::make_unique<HttpProgress>(ports_.display)),
      ftpProgress_(std::make_unique<FtpProgress>(ports_.display, ftpFileSize_)),
      http_(std::make_unique<net::HttpClient>(ports_.pump, *httpProgress_, builtins_.timeouts, builtins_.httpBodyLimit)),
      ftp_(std::make_unique<net::FtpClient>(ports_.pump, *ftpProgress_, builtins_.timeouts)) {}

DownloadSession::~DownloadSession() = default;

void DownloadSession::setBuiltins(const BuiltinSettings& builtins) {
    builtins_ = builtins;
    http_ = std::make_unique<net::HttpClient>(ports_.pump, *httpProgress_, builtins_.timeouts, builtins_.httpBodyLimit);
    ftp_->setTimeouts(builtins_.timeouts);
}

void DownloadSession::frame(catalog::Kind kind, const std::function<void()>& body) {
    ApplyPlan(ports_.controls, LockPlan(kind));
    ports::RunGuarded(ports_.dialogs, body);
    if (kind == catalog::Kind::Asteroid && ftp_->connected())
        ftp_->disconnect();
    ApplyPlan(ports_.controls, UnlockPlan(kind));
}

bool DownloadSession::passesDirectoryTest(const std::string& downloadPath) {
    if (fs::IsExistingDirectory(downloadPath))
        return true;
    ports_.dialogs.show(ports::DialogKind::Warning, DirectoryWarningText(downloadPath));
    return false;
}

void DownloadSession::run(catalog::Kind kind) {
    if (kind == catalog::Kind::Asteroid)
        frame(kind, [this] { fetchAsteroid(); });
    else
        frame(kind, [this, kind] { fetchHttp(kind); });
}

void DownloadSession::fetchHttp(catalog::Kind kind) {
    if (!passesDirectoryTest(ports_.inputs().downloadPath))
        return;
    HttpFetchContext context = httpContext();
    CheckUrlAndFetch(locations_, kind, context);
}

void DownloadSession::fetchAsteroid() {
    // A command that ended without its unlock could have left the connection open.
    if (ftp_->connected())
        ftp_->disconnect();
    const std::string asteroidType = settings::ReadAsteroidType(locations_, false);
    if (!passesDirectoryTest(ports_.inputs().downloadPath))
        return;
    ports_.controls.apply({Control::AbortLoad, Change::Show});
    const CommandInputs inputs = ports_.inputs();
    const auto hostDataDirectory = [this](std::string& dir, const std::string& downloadPath, ports::Dialogs& dialogs) {
        host::CheckSkymapInstallPath(locations_, dir, downloadPath, dialogs);
    };
    AsteroidFetchContext context{inputs.downloadPath, asteroidType, ports_.dialogs,
                                 ports_.log,          *ftp_,        builtins_,
                                 ftpFileSize_,        inputs.asteroidFloppyChecked, hostDataDirectory};
    RunAsteroidFetch(context);
}

void DownloadSession::abort() {
    if (ftp_->connected()) {
        ftp_->abort();
        return;
    }
    ApplyPlan(ports_.controls, AbortWithoutConnectionPlan());
}

// The comet and satellite fetch's view of the front end, the floppy boxes as they are now.
HttpFetchContext DownloadSession::httpContext() {
    const CommandInputs inputs = ports_.inputs();
    return {inputs.downloadPath, ports_.dialogs, ports_.log, *http_, builtins_,
            inputs.cometFloppyChecked, inputs.satelliteFloppyChecked};
}

}  // namespace orbitrove::download
