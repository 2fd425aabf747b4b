// The window's side of the presenter's requests: controls by name, the status log, the
// progress bar, the background, the about boxes, the colour chooser and the window itself.
#include "ui/MainFormView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "ui/AboutBox.h"
#include "ui/AppletPopupMenu.h"
#include "ui/BasicColourDialog.h"
#include "ui/DirectoryTree.h"
#include "ui/FormAbout2.h"
#include "ui/RadioGroup.h"
#include "ui/StatusMemo.h"
#include "ui/TransferProgressBar.h"

namespace orbitrove::ui {

namespace {

template <class W>
W* As(QWidget* widget) {
    return qobject_cast<W*>(widget);
}

}  // namespace

QAction* TMainForm::controlAction(applet::Control control) const {
    return PopupMenu1 ? PopupMenu1->action(control) : nullptr;
}

void TMainForm::View::setEnabled(applet::Control control, bool enabled) {
    if (QAction* action = form_.controlAction(control))
        action->setEnabled(enabled);
    else if (QWidget* widget = form_.controlWidget(control))
        widget->setEnabled(enabled);
}

bool TMainForm::View::isEnabled(applet::Control control) const {
    if (QAction* action = form_.controlAction(control))
        return action->isEnabled();
    const QWidget* widget = form_.controlWidget(control);
    return widget && widget->isEnabled();
}

void TMainForm::View::setVisible(applet::Control control, bool visible) {
    if (QAction* action = form_.controlAction(control))
        action->setVisible(visible);
    else if (QWidget* widget = form_.controlWidget(control))
        widget->setVisible(visible);
}

void TMainForm::View::setText(applet::Control control, const std::string& text) {
    if (control == applet::Control::OutputMemo)
        form_.OutputMemo->setText(text);
    else if (auto* edit = As<QLineEdit>(form_.controlWidget(control)))
        edit->setText(QString::fromStdString(text));
}

std::string TMainForm::View::text(applet::Control control) const {
    if (control == applet::Control::OutputMemo)
        return form_.OutputMemo->text();
    const auto* edit = As<QLineEdit>(form_.controlWidget(control));
    return edit ? edit->text().toStdString() : std::string();
}

bool TMainForm::View::isChecked(applet::Control control) const {
    const auto* box = As<QCheckBox>(form_.controlWidget(control));
    return box && box->isChecked();
}

void TMainForm::View::setChecked(applet::Control control, bool checked) {
    if (auto* box = As<QCheckBox>(form_.controlWidget(control))) {
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
    }
}

int TMainForm::View::itemIndex(applet::Control control) const {
    const auto* group = As<RadioGroup>(form_.controlWidget(control));
    return group ? group->itemIndex() : -1;
}

void TMainForm::View::setItemIndex(applet::Control control, int index) {
    if (auto* group = As<RadioGroup>(form_.controlWidget(control))) {
        const QSignalBlocker quiet(group);
        group->setItemIndex(index);
    }
}

void TMainForm::View::refreshFolders() { form_.PathDir->refresh(); }

void TMainForm::View::selectFolder(const std::string& directory) {
    form_.PathDir->selectDirectory(QString::fromStdString(directory));
}

std::string TMainForm::View::selectedFolder() const { return form_.PathDir->selectedDirectory().toStdString(); }

ports::StatusLog& TMainForm::View::statusLog() { return *form_.OutputMemo; }

void TMainForm::View::setProgressRange(std::int32_t maximum, bool fullAtEndWhenUnknown) {
    form_.ProgressBar1->setTransferMaximum(maximum, fullAtEndWhenUnknown);
}

void TMainForm::View::setProgressPosition(std::int32_t position) { form_.ProgressBar1->setTransferPosition(position); }

void TMainForm::View::showProgressEnd() {
    form_.ProgressBar1->showEnd();
    form_.ProgressBar1->repaint();
}

void TMainForm::View::repaintBackground() { form_.update(); }

void TMainForm::View::showAboutBox() {
    AboutBox box(AboutSettings{}, &form_);
    applet::AppletPresenter& presenter = *form_.presenter_;
    QObject::connect(box.furtherInfoButton(), &QPushButton::clicked, &box,
                     [&presenter] { presenter.guarded([&presenter] { presenter.LMDAboutDlg1CustomClick(); }); });
    box.execute();
}

void TMainForm::View::showFurtherInfo() {
    if (form_.FormAbout2)
        form_.FormAbout2->exec();
}

std::optional<settings::Colour> TMainForm::View::chooseColour(settings::Colour initial) {
    form_.ColorDialog1->setColour(FromStoredColour(initial));
    if (!form_.ColorDialog1->execute())
        return std::nullopt;
    return ToStoredColour(form_.ColorDialog1->colour());
}

void TMainForm::View::setBasicColoursOnly(bool basicOnly) { form_.ColorDialog1->setBasicOnly(basicOnly); }

void TMainForm::View::processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TMainForm::View::closeWindow() { form_.close(); }
void TMainForm::View::minimiseWindow() { form_.showMinimized(); }
void TMainForm::View::hideWindow() { form_.hide(); }
void TMainForm::View::endApplication() { emit form_.applicationEnding(); }

}  // namespace orbitrove::ui
