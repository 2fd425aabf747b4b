#pragma once
// Every handler runs through here: an exception that escapes it goes to the default error
// handler (the application title, an error icon, one OK button), never into Qt's event loop.
#include "ports/GuardedRun.h"

namespace orbitrove::ui {

using ports::RunGuarded;
using ports::ShowApplicationError;
using ports::ShowCurrentError;

}  // namespace orbitrove::ui
