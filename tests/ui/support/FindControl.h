#pragma once
// Tests reach a window's controls by object name, as an assistive tool or a person would find
// them, not through the window's members.
#include <QObject>
#include <QtGlobal>

namespace orbitrove::testing {

template <class T>
T* Control(const QObject& parent, const char* name) {
    T* control = parent.findChild<T*>(QString::fromLatin1(name));
    if (!control)
        qFatal("no control named %s", name);
    return control;
}

}  // namespace orbitrove::testing
