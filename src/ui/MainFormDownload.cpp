// The three download commands, the abort, and the progress handlers.
#include <QApplication>
#include <chrono>
#include <thread>

#include "download/AsteroidFetch.h"
#include "download/Files.h"
#include "download/HttpFetch.h"
#include "download/net/FtpClient.h"
#include "download/net/HttpClient.h"
#include "ui/CaptionButton.h"
#include "ui/HoverLabel.h"
#include "ui/MainForm.h"
#include "ui/StatusMemo.h"
#include "ui/TransferProgressBar.h"

namespace orbitrove::ui {

void TMainForm::CometLoad2Click() {}
void TMainForm::SatelliteLoad2Click() {}
void TMainForm::AsteroidLoad2Click() {}
void TMainForm::AbortLoad2Click() {}
void TMainForm::GetHTTP(const std::string&, const std::string&) {}

void TMainForm::WorkBegin(std::int32_t workCountMax) {
    ProgressBar1->setTransferPosition(0);
    ProgressBar1->setTransferMaximum(IdFTP1->connected() ? FtpFileSize : workCountMax);
}

void TMainForm::Work(std::int32_t workCount) { ProgressBar1->setTransferPosition(workCount); }

void TMainForm::WorkEnd() {
    ProgressBar1->setTransferPosition(ProgressBar1->transferMaximum());
    ProgressBar1->repaint();
    std::this_thread::sleep_for(builtins_.endOfTransferHold);
    ProgressBar1->setTransferPosition(0);
}

void TMainForm::apply(download::ControlStep) {}

}  // namespace orbitrove::ui
