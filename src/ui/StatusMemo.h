#pragma once
// OutputMemo: keeps the status log's exact text and renders it, one block per "\r\n" line.
#include <QTextEdit>

#include "ports/StatusLog.h"

namespace orbitrove::ui {

class StatusMemo : public QTextEdit, public ports::StatusLogText {
    Q_OBJECT
public:
    explicit StatusMemo(QWidget* parent = nullptr);
    // The log's own text, not QTextEdit's rendering of it.
    using ports::StatusLogText::setText;
    using ports::StatusLogText::text;

protected:
    void changed() override;
};

}  // namespace orbitrove::ui
