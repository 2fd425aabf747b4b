// The three download commands, the abort, and the progress handlers.
#include <QApplication>
#include <QCheckBox>
#include <chrono>
#include <thread>

#include "download/AsteroidFetch.h"
#include "fs/Files.h"
#include "download/HttpFetch.h"
#include "download/net/FtpClient.h"
#include "download/net/HttpClient.h"
#include "settings/AppSettings.h"
#include "ui/CaptionButton.h"
#include "ui/HoverLabel.h"
#include "ui/MainForm.h"
#include "ui/StatusMemo.h"
#include "ui/TransferProgressBar.h"

namespace orbitrove::ui {

using download::Change;
using download::Command;
using download::Control;

namespace {

// The comet and satellite fetch's view of the window, the floppy boxes as they are now.
download::HttpFetchContext HttpContext(TMainForm& form) {
    return {form.DownloadPath,
            form.dialogs(),
            *form.OutputMemo,
            *form.IdHTTP1,
            form.builtins(),
            form.CometFloppyCheck->isChecked(),
            form.SatelliteFloppyCheck->isChecked()};
}

}  // namespace

// A failure that the command's own steps do not handle is shown by the default error handler
// first, while the controls are still locked; the unlock follows on every path, so the applet
// never stays locked.
void TMainForm::runCommand(Command command, const std::function<void()>& afterLock) {
    download::ApplyPlan(*this, download::LockPlan(command));
    RunGuarded(dialogs_, afterLock);
    if (command == Command::Asteroid && IdFTP1->connected())
        IdFTP1->disconnect();
    download::ApplyPlan(*this, download::UnlockPlan(command));
}

bool TMainForm::passesDirectoryTest() {
    if (fs::IsExistingDirectory(DownloadPath))
        return true;
    dialogs_.show(ports::DialogKind::Warning, download::DirectoryWarningText(DownloadPath));
    return false;
}

void TMainForm::runHttpCommand(Command command) {
    runCommand(command, [this, command] {
        if (!passesDirectoryTest())
            return;
        download::HttpFetchContext context = HttpContext(*this);
        download::CheckUrlAndFetch(command, context);
    });
}

void TMainForm::CometLoad2Click() { runHttpCommand(Command::Comet); }

void TMainForm::SatelliteLoad2Click() { runHttpCommand(Command::Satellite); }

void TMainForm::AsteroidLoad2Click() {
    runCommand(Command::Asteroid, [this] {
        // A command that ended without its unlock could have left the connection open.
        if (IdFTP1->connected())
            IdFTP1->disconnect();
        const std::string asteroidType = settings::ReadAsteroidType(false);
        if (!passesDirectoryTest())
            return;
        apply({Control::AbortLoad, Change::Show});
        download::AsteroidFetchContext context{DownloadPath, asteroidType, dialogs_,   *OutputMemo,
                                               *IdFTP1,      builtins_,    FtpFileSize, AsteroidFloppyCheck->isChecked()};
        download::RunAsteroidFetch(context);
    });
}

void TMainForm::AbortLoad2Click() {
    // Connected: the waiting retrieval fails and the asteroid command reports and unlocks.
    if (IdFTP1->connected()) {
        IdFTP1->abort();
        return;
    }
    download::ApplyPlan(*this, download::AbortWithoutConnectionPlan());
}

void TMainForm::GetHTTP(const std::string& url, catalog::Kind kind) {
    download::HttpFetchContext context = HttpContext(*this);
    download::GetHTTP(url, kind, context);
}

void TMainForm::WorkBegin(std::int32_t workCountMax) {
    ProgressBar1->setTransferPosition(0);
    // The FTP client announces no length of its own; the size the server gave stands in for it.
    // An HTTP body of unknown length (chunked or close-delimited) shows an empty bar while it
    // arrives and a full one at its end; an FTP file of unannounced size leaves the bar empty.
    const bool ftp = IdFTP1->connected();
    ProgressBar1->setTransferMaximum(ftp ? FtpFileSize : workCountMax, !ftp);
}

void TMainForm::Work(std::int32_t workCount) { ProgressBar1->setTransferPosition(workCount); }

void TMainForm::WorkEnd() {
    ProgressBar1->showEnd();
    ProgressBar1->repaint();
    // The bar at its end is held without processing events, as the user-interface thread sleeps.
    std::this_thread::sleep_for(builtins_.endOfTransferHold);
    ProgressBar1->setTransferPosition(0);
}

QWidget* TMainForm::controlWidget(Control control) const {
    switch (control) {
    case Control::CloseApp: return CloseApp;
    case Control::CometLoad: return CometLoad;
    case Control::SatelliteLoad: return SatelliteLoad;
    case Control::AsteroidLoad: return AsteroidLoad;
    case Control::AbortLoad: return AbortLoad;
    case Control::URLConfig: return URLConfig;
    case Control::LocalConfig: return LocalConfig;
    case Control::PopupAutoOpen: break;
    }
    return nullptr;
}

void TMainForm::apply(download::ControlStep step) {
    if (step.control == Control::PopupAutoOpen) {
        PopupAutoPopup = step.change == Change::Enable || step.change == Change::Show;
        return;
    }
    QWidget* widget = controlWidget(step.control);
    if (!widget)
        return;
    switch (step.change) {
    case Change::Enable: widget->setEnabled(true); break;
    case Change::Disable: widget->setEnabled(false); break;
    case Change::Show: widget->show(); break;
    case Change::Hide: widget->hide(); break;
    }
}

}  // namespace orbitrove::ui
