#pragma once
// The download session: owns the two network clients and offers the three download commands
// and the abort, each inside the frame the commands share (lock, directory test, body, unlock).
// A front end gives it its ports and reads nothing of the clients itself. No Qt.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "catalog/Catalogues.h"
#include "download/BuiltinSettings.h"
#include "download/CommandFrame.h"
#include "download/HttpFetch.h"
#include "ports/Dialogs.h"
#include "ports/Pump.h"
#include "ports/StatusLog.h"
#include "ports/TransferEvents.h"
#include "settings/Stores.h"

namespace orbitrove::download {

namespace net {
class FtpClient;
}  // namespace net

// What a command reads of its front end when it runs.
struct CommandInputs {
    std::string downloadPath;
    // The floppy check boxes at the moment of the fetch.
    bool cometFloppyChecked = false;
    bool satelliteFloppyChecked = false;
    bool asteroidFloppyChecked = false;
};

struct SessionPorts {
    ports::Dialogs& dialogs;
    ports::StatusLog& log;
    ports::Pump& pump;
    ports::TransferDisplay& display;
    CommandControls& controls;
    std::function<CommandInputs()> inputs;
};

class DownloadSession {
public:
    // The locations are the stores the commands read their settings from and register in; they
    // are the front end's and must outlive the session.
    DownloadSession(const settings::StoreLocations& locations, SessionPorts ports, BuiltinSettings builtins = {});
    ~DownloadSession();
    DownloadSession(const DownloadSession&) = delete;
    DownloadSession& operator=(const DownloadSession&) = delete;

    // The command of a kind, framed. A failure that the body does not handle is shown by the
    // default error handler while the controls are still locked; the unlock follows on every
    // path, so a front end never stays locked.
    void run(catalog::Kind kind);
    // The asteroid command's abort: aborts a connected FTP client (the waiting retrieval fails
    // and the command reports and unlocks), else takes back the lock of the abort's plan.
    void abort();

    const BuiltinSettings& builtins() const { return builtins_; }
    // Tests shorten the time limits and the end-of-transfer hold.
    void setBuiltins(const BuiltinSettings& builtins);

    // The FTP client, by the name it has always had.
    net::FtpClient& IdFTP1() { return *ftp_; }
    // The size the FTP server announced for the last retrieval, 0 when it gave none.
    std::int32_t FtpFileSize() const { return ftpFileSize_; }

private:
    class HttpProgress;
    class FtpProgress;
    void frame(catalog::Kind kind, const std::function<void()>& body);
    bool passesDirectoryTest(const std::string& downloadPath);
    void fetchHttp(catalog::Kind kind);
    void fetchAsteroid();
    HttpFetchContext httpContext();

    const settings::StoreLocations& locations_;
    SessionPorts ports_;
    BuiltinSettings builtins_;
    std::int32_t ftpFileSize_ = 0;
    std::unique_ptr<HttpProgress> httpProgress_;
    std::unique_ptr<FtpProgress> ftpProgress_;
    std::unique_ptr<net::HttpClient> http_;
    std::unique_ptr<net::FtpClient> ftp_;
};

}  // namespace orbitrove::download
