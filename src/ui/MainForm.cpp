#include "ui/MainForm.h"

#include <QCloseEvent>

#include "ui/MainFormView.h"

namespace orbitrove::ui {

TMainForm::TMainForm(const settings::StoreLocations& locations, ports::Dialogs& dialogs,
                     download::BuiltinSettings builtins, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), dialogs_(dialogs) {
    setObjectName("MainForm");
    setWindowTitle("Orbitrove");
    setFixedSize(500, 500);
    buildMainControls();
    // The presenter's session reports into the status log, so it comes once the log exists.
    view_ = std::make_unique<View>(*this);
    presenter_ = std::make_unique<applet::AppletPresenter>(*view_, locations, std::move(builtins));
    connectMainControls();
    buildPanels();
    buildPopupMenu();
    applyOutline();
    presenter_->start();
}

TMainForm::~TMainForm() {
    // The presenter's session goes before the window it reports into.
    presenter_.reset();
}

// Whoever asks: the presenter saves the appearance and says whether the window closes now.
void TMainForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!presenter_->closeRequested())
        return;
    event->accept();
    emit applicationEnding();
}

QWidget* TMainForm::controlWidget(applet::Control control) const {
    if (control == applet::Control::MainForm)
        return const_cast<TMainForm*>(this);
    const std::string_view name = applet::ControlName(control);
    return findChild<QWidget*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

}  // namespace orbitrove::ui
