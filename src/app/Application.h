#pragma once
// The application object: Qt's event dispatch with the default error handler behind every event.
// Handlers already run through the guard; this catches whatever else would escape into Qt's loop
// (a paint or layout event, a slot connected without the guard), so nothing escapes unreported.
#include <QApplication>

#include "ports/Dialogs.h"
#include "ui/HandlerGuard.h"

namespace orbitrove::app {

class Application : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}

    // Where the default error handler shows its boxes; without one an escaped error is dropped.
    void setDialogs(ports::Dialogs* dialogs) { dialogs_ = dialogs; }

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (dialogs_) {
                try {
                    ui::ShowCurrentError(*dialogs_);
                } catch (...) {
                }
            }
        }
        return false;
    }

private:
    ports::Dialogs* dialogs_ = nullptr;
};

}  // namespace orbitrove::app
