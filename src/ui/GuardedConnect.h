#pragma once
// How a control reaches its handler: the control's signal tells the presenter which control it
// was, and the presenter runs that control's handler through its guard, so an error goes to the
// default error handler and nested handlers are counted. A control's own inner wiring
// (DirectoryTree loading a folder as it opens, RadioGroup passing on the button toggled) and the
// further-info dialog's links and Close, which cannot fail and run outside the window's
// handlers, connect directly.
#include <QObject>

#include "applet/AppletPresenter.h"
#include "applet/Control.h"

namespace orbitrove::ui {

template <class Sender, class Signal>
QMetaObject::Connection ConnectControl(Sender* sender, Signal signal, applet::AppletPresenter& presenter,
                                       applet::Control control) {
    return QObject::connect(sender, signal, sender, [&presenter, control] { presenter.controlActivated(control); });
}

}  // namespace orbitrove::ui
