#include "ui/StatusMemo.h"

namespace orbitrove::ui {

StatusMemo::StatusMemo(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setContextMenuPolicy(Qt::NoContextMenu);  // a right click opens the window's popup menu
}

void StatusMemo::changed() {
    QString shown = QString::fromStdString(text());
    shown.replace("\r\n", "\n");
    setPlainText(shown);
}

}  // namespace orbitrove::ui
