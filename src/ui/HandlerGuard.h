#pragma once
// Every handler runs through here: an exception that escapes it goes to the default error
// handler (the application title, an error icon, one OK button), never into Qt's event loop.
#include <exception>
#include <string>

#include "ports/Dialogs.h"

namespace orbitrove::ui {

// Shows the default error handler's box for a failure.
inline void ShowApplicationError(ports::Dialogs& dialogs, const std::string& message) {
    dialogs.show(ports::DialogKind::AppError, ports::WithFullStop(message));
}

// Shows the exception being handled; call it only from inside a catch block.
inline void ShowCurrentError(ports::Dialogs& dialogs) {
    try {
        throw;
    } catch (const std::exception& error) {
        ShowApplicationError(dialogs, error.what());
    } catch (...) {
        ShowApplicationError(dialogs, "Unknown error");
    }
}

// Runs the handler; returns false when it ended with an error (already shown).
template <class Handler>
bool RunGuarded(ports::Dialogs& dialogs, Handler&& handler) {
    try {
        handler();
        return true;
    } catch (...) {
        ShowCurrentError(dialogs);
    }
    return false;
}

}  // namespace orbitrove::ui
