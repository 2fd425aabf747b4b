#include "ui/MainForm.h"

#include <QApplication>
#include <QCloseEvent>

#include "download/net/FtpClient.h"
#include "download/net/HttpClient.h"
#include "ui/BasicColourDialog.h"
#include "ui/CaptionButton.h"
#include "ui/FormAbout2.h"
#include "ui/StatusMemo.h"
#include "ui/TransferProgressBar.h"

namespace orbitrove::ui {

TMainForm::TMainForm(ports::Dialogs& dialogs, download::BuiltinSettings builtins, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), dialogs_(dialogs), builtins_(std::move(builtins)) {
    setObjectName("MainForm");
    setWindowTitle("Orbitrove");
    setFixedSize(500, 500);
    IdHTTP1 = std::make_unique<download::net::HttpClient>(*this, *this, builtins_.timeouts, builtins_.httpBodyLimit);
    IdFTP1 = std::make_unique<download::net::FtpClient>(*this, *this, builtins_.timeouts);
    buildMainControls();
    buildUrlConfigPanel();
    buildFileConfigPanel();
    buildPopupMenu();
    applyOutline();
    guarded([this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

void TMainForm::setBuiltins(const download::BuiltinSettings& builtins) {
    builtins_ = builtins;
    IdHTTP1 = std::make_unique<download::net::HttpClient>(*this, *this, builtins_.timeouts, builtins_.httpBodyLimit);
    IdFTP1->setTimeouts(builtins_.timeouts);
}

// ---- Application lifecycle ----

void TMainForm::FormCreate() {
    CheckSkymapVersion();
    CheckDownloadPath(DownloadPath);
    OutputMemo->setText(DownloadPath.empty() ? "PLEASE SET DOWNLOAD PATH"
                                             : "Current Download Directory is set to:\r\n" + DownloadPath);
    ColorDialog1->setBasicOnly(true);
    CheckFormspecs();
    UpdateReg();
}

bool TMainForm::FormClose() {
    return guarded([this] {
        settings::SaveFormspecs(ToStoredColour(LMDFormFill1.topColour), ToStoredColour(LMDFormFill1.bottomColour),
                                LMDFormFill1.bitmapKind);
    });
}

void TMainForm::CloseAppClick() {
    if (CloseApp->isEnabled())
        close();
}

void TMainForm::MinAppClick() { showMinimized(); }

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!FormClose()) {
        event->ignore();
        return;
    }
    if (handlerDepth_ > 0) {
        // A command still waits inside this close: end once it has returned.
        quitWhenIdle_ = true;
        event->ignore();
        return;
    }
    event->accept();
    QApplication::quit();
}

void TMainForm::afterHandler() {
    if (handlerDepth_ == 0 && quitWhenIdle_) {
        quitWhenIdle_ = false;
        hide();
        QApplication::quit();
    }
}

void TMainForm::pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// ---- host and settings methods ----

void TMainForm::CheckSkymapVersion() { SkymapVersion = host::CheckSkymapVersion(dialogs_); }
void TMainForm::CheckSkymapInstallPath(std::string& dir) { host::CheckSkymapInstallPath(dir, DownloadPath, dialogs_); }
void TMainForm::CheckSkymapAstCat() { host::CheckSkymapAstCat(SkymapVersion, DownloadPath, *this); }
void TMainForm::UpdateReg() { host::UpdateReg(SkymapVersion); }
void TMainForm::CheckDownloadPath(std::string& directory) { settings::CheckDownloadPath(directory); }
void TMainForm::CheckFormspecs() { settings::CheckFormspecs(*this); }

}  // namespace orbitrove::ui
