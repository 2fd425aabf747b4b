#include "winui/MessageBoxes.h"

#include "winui/Gdi.h"

namespace orbitrove::winui {

ports::DialogResult MessageBoxes::show(ports::DialogKind kind, const std::string& text, ports::DialogButtons buttons) {
    using ports::DialogKind;
    UINT flags = 0;
    switch (kind) {
    case DialogKind::Warning: flags = MB_ICONWARNING; break;
    case DialogKind::Error:
    case DialogKind::AppError: flags = MB_ICONERROR; break;
    case DialogKind::Information: flags = MB_ICONINFORMATION; break;
    case DialogKind::Confirm: flags = MB_ICONQUESTION; break;
    case DialogKind::Plain: break;
    }
    const bool withCancel = buttons == ports::DialogButtons::OkCancel;
    flags |= withCancel ? MB_OKCANCEL : MB_OK;
    const HWND owner = owner_ && IsWindowVisible(owner_) ? owner_ : nullptr;
    if (!owner)
        flags |= MB_TASKMODAL | MB_SETFOREGROUND;
    const std::wstring caption = Wide(ports::CaptionFor(kind));
    const int answer = MessageBoxW(owner, Wide(text).c_str(), caption.c_str(), flags);
    return answer == IDCANCEL && withCancel ? ports::DialogResult::Cancel : ports::DialogResult::Ok;
}

}  // namespace orbitrove::winui
