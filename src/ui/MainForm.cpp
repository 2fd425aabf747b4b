#include "ui/MainForm.h"

#include <QApplication>
#include <QCloseEvent>

#include "host/CatalogueRegistration.h"
#include "host/SkymapHost.h"
#include "ui/BasicColourDialog.h"
#include "ui/CaptionButton.h"
#include "ui/CatalogueConfigPanel.h"
#include "ui/FormAbout2.h"
#include "ui/StatusMemo.h"
#include "ui/TransferProgressBar.h"

namespace orbitrove::ui {

TMainForm::TMainForm(const settings::StoreLocations& locations, ports::Dialogs& dialogs,
                     download::BuiltinSettings builtins, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), locations_(locations), dialogs_(dialogs) {
    setObjectName("MainForm");
    setWindowTitle("Orbitrove");
    setFixedSize(500, 500);
    buildMainControls();
    // The session reports into the status log, so it comes once the log exists.
    download::CommandControls& controls = *this;
    session_ = std::make_unique<download::DownloadSession>(
        locations_,
        download::SessionPorts{dialogs_, *OutputMemo, *this, *this, controls, [this] { return commandInputs(); }},
        std::move(builtins));
    registration_ = std::make_unique<host::CatalogueRegistration>(locations_, SkymapVersion, dialogs_);
    buildPanels();
    buildPopupMenu();
    applyOutline();
    guarded([this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

void TMainForm::setBuiltins(const download::BuiltinSettings& builtins) { session_->setBuiltins(builtins); }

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
        settings::SaveFormspecs(locations_, ToStoredColour(LMDFormFill1.topColour),
                                ToStoredColour(LMDFormFill1.bottomColour), LMDFormFill1.bitmapKind);
    });
}

void TMainForm::CloseAppClick() {
    // While a command runs the button is disabled; the menu item reaches here all the same.
    if (CloseApp->isEnabled())
        close();
}

void TMainForm::MinAppClick() { showMinimized(); }

// A close is never refused, whoever asks: the appearance is saved at once. Only a failed save
// keeps the window open. Accepting the event while a handler still runs would hide the window
// with that handler's wait (and its abort) inside it, so the applet ends once it has returned.
void TMainForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!FormClose())
        return;
    if (handlerDepth_ > 0) {
        quitWhenIdle_ = true;
        return;
    }
    event->accept();
    endApplication();
}

void TMainForm::afterHandler() {
    if (handlerDepth_ == 0 && quitWhenIdle_) {
        quitWhenIdle_ = false;
        hide();
        endApplication();
    }
}

void TMainForm::endApplication() { emit applicationEnding(); }

void TMainForm::pump() {
    // The clients pump after every block, thousands of times a second on a fast link, and
    // processing events costs far more than the block itself. Between two rounds of events a
    // pump costs one clock read; events wait at most kEventInterval, far below what a person
    // notices and below the display's frame.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastEvents_ >= kEventInterval) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        lastEvents_ = std::chrono::steady_clock::now();
    }
    if (pumpHook_)
        pumpHook_();
}

// ---- host and settings methods ----

void TMainForm::CheckSkymapVersion() { SkymapVersion = host::CheckSkymapVersion(locations_, dialogs_); }
void TMainForm::CheckSkymapAstCat() {
    host::CheckSkymapAstCat(locations_, SkymapVersion, DownloadPath, *URLConfigPanel);
}
void TMainForm::UpdateReg() { registration_->registerDownloadDirectory(); }
void TMainForm::CheckDownloadPath(std::string& directory) { settings::CheckDownloadPath(locations_, directory); }
void TMainForm::CheckFormspecs() { settings::CheckFormspecs(locations_, *this); }

}  // namespace orbitrove::ui
