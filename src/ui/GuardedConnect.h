#pragma once
// How a control reaches a handler of the window or its panels: the control's signal runs the
// handler through the window's guard, so an error goes to the default error handler and nested
// handlers are counted. A control's own inner wiring (DirectoryTree loading a folder as it opens,
// RadioGroup passing on the button toggled) and the further-info dialog's links and Close, which
// cannot fail and run outside the window's handlers, connect directly.
#include <QObject>
#include <functional>
#include <string>

#include "ports/Dialogs.h"
#include "settings/AppSettings.h"

namespace orbitrove::ui {

class HandlerRunner {
public:
    virtual ~HandlerRunner() = default;
    // Runs the handler through the guard; false when it ended with an error (already shown).
    virtual bool runHandler(const std::function<void()>& handler) = 0;
};

template <class Control, class Signal>
QMetaObject::Connection ConnectGuarded(Control* control, Signal signal, HandlerRunner& runner,
                                       std::function<void()> handler) {
    return QObject::connect(control, signal, control,
                            [&runner, handler = std::move(handler)] { runner.runHandler(handler); });
}

// What the configuration panels share with the window: its dialogs and guard, and the state
// carried between handlers.
struct PanelContext {
    const settings::StoreLocations& locations;  // the window's, where the settings are kept
    ports::Dialogs& dialogs;
    HandlerRunner& runner;
    const std::string& downloadPath;   // the window's DownloadPath
    const std::string& skymapVersion;  // the window's SkymapVersion
};

}  // namespace orbitrove::ui
