#pragma once
// The default error handler: an exception that escapes a handler or a command is shown in the
// application's error box (its title, an error icon, one OK button), never lost.
#include <exception>
#include <string>

#include "ports/Dialogs.h"

namespace orbitrove::ports {

// Shows the default error handler's box for a failure.
inline void ShowApplicationError(Dialogs& dialogs, const std::string& message) {
    dialogs.show(DialogKind::AppError, WithFullStop(message));
}

// Shows the exception being handled; call it only from inside a catch block.
inline void ShowCurrentError(Dialogs& dialogs) {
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
bool RunGuarded(Dialogs& dialogs, Handler&& handler) {
    try {
        handler();
        return true;
    } catch (...) {
        ShowCurrentError(dialogs);
    }
    return false;
}

}  // namespace orbitrove::ports
