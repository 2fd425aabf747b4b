#include "ui/MessageDialogs.h"

#include <QMessageBox>

namespace orbitrove::ui {

ports::DialogResult MessageDialogs::show(ports::DialogKind kind, const std::string& text,
                                         ports::DialogButtons buttons) {
    using ports::DialogKind;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case DialogKind::Warning: icon = QMessageBox::Warning; break;
    case DialogKind::Error:
    case DialogKind::AppError: icon = QMessageBox::Critical; break;
    case DialogKind::Information: icon = QMessageBox::Information; break;
    case DialogKind::Confirm: icon = QMessageBox::Question; break;
    case DialogKind::Plain: icon = QMessageBox::NoIcon; break;
    }
    QString shown = QString::fromStdString(text);
    shown.replace("\r\n", "\n");
    const bool withCancel = buttons == ports::DialogButtons::OkCancel;
    QMessageBox box(icon, QString::fromUtf8(ports::CaptionFor(kind).data(), qsizetype(ports::CaptionFor(kind).size())),
                    shown, withCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok,
                    parent_ && parent_->isVisible() ? parent_.data() : nullptr);
    // Texts carry paths and server replies: shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    if (withCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    return answer == QMessageBox::Ok || !withCancel ? ports::DialogResult::Ok : ports::DialogResult::Cancel;
}

}  // namespace orbitrove::ui
