#pragma once
// The core's message boxes as MessageBoxW: the four captions and the plain one, their icons.
#include <windows.h>

#include "ports/Dialogs.h"

namespace orbitrove::winui {

class MessageBoxes final : public ports::Dialogs {
public:
    // The boxes' owner once it is shown; before that (start-up) they stand alone.
    void setOwner(HWND owner) { owner_ = owner; }
    ports::DialogResult show(ports::DialogKind kind, const std::string& text, ports::DialogButtons buttons) override;

private:
    HWND owner_ = nullptr;
};

}  // namespace orbitrove::winui
