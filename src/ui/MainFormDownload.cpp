// The three download commands, the abort, and the progress handlers.
#include <QApplication>
#include <QCheckBox>
#include <chrono>
#include <thread>

#include "ui/CaptionButton.h"
#include "ui/HoverLabel.h"
#include "ui/MainForm.h"
#include "ui/StatusMemo.h"
#include "ui/TransferProgressBar.h"

namespace orbitrove::ui {

using download::Change;
using download::Command;
using download::Control;

download::CommandInputs TMainForm::commandInputs() const {
    return {DownloadPath, CometFloppyCheck->isChecked(), SatelliteFloppyCheck->isChecked(),
            AsteroidFloppyCheck->isChecked()};
}

void TMainForm::CometLoad2Click() { session_->run(Command::Comet); }

void TMainForm::SatelliteLoad2Click() { session_->run(Command::Satellite); }

void TMainForm::AsteroidLoad2Click() { session_->run(Command::Asteroid); }

void TMainForm::AbortLoad2Click() { session_->abort(); }


void TMainForm::WorkBegin(std::int32_t workCountMax, ports::UnknownLength unknown) {
    ProgressBar1->setTransferPosition(0);
    // An HTTP body of unknown length (chunked or close-delimited) shows an empty bar while it
    // arrives and a full one at its end; an FTP file of unannounced size leaves the bar empty.
    ProgressBar1->setTransferMaximum(workCountMax, unknown == ports::UnknownLength::EndsFull);
}

void TMainForm::Work(std::int32_t workCount) { ProgressBar1->setTransferPosition(workCount); }

void TMainForm::WorkEnd() {
    ProgressBar1->showEnd();
    ProgressBar1->repaint();
    // The bar at its end is held without processing events, as the user-interface thread sleeps.
    std::this_thread::sleep_for(builtins().endOfTransferHold);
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
