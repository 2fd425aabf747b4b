#pragma once
// Message boxes as the core asks for them; the UI shows them, the tests script them.
#include <string>
#include <string_view>

namespace orbitrove::ports {

enum class DialogKind {
    Warning,      // caption "Warning", warning icon
    Error,        // caption "Error", error icon
    Information,  // caption "Information", information icon
    Confirm,      // caption "Confirm", question icon
    Plain,        // the application title as caption, no icon
    AppError,     // the default error handler's box: the application title, error icon
};

enum class DialogButtons { Ok, OkCancel };
enum class DialogResult { Ok, Cancel };

inline constexpr std::string_view kApplicationTitle = "Orbitrove";

// The caption that a box of this kind carries.
inline std::string_view CaptionFor(DialogKind kind) {
    switch (kind) {
    case DialogKind::Warning: return "Warning";
    case DialogKind::Error: return "Error";
    case DialogKind::Information: return "Information";
    case DialogKind::Confirm: return "Confirm";
    case DialogKind::Plain:
    case DialogKind::AppError: return kApplicationTitle;
    }
    return kApplicationTitle;
}

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a modal box and returns the button pressed (closing the box counts as Cancel
    // where there is one, else as Ok).
    virtual DialogResult show(DialogKind kind, const std::string& text,
                              DialogButtons buttons = DialogButtons::Ok) = 0;
};

// The default error handler's text: a full stop is added when the last character sorts after ".".
inline std::string WithFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        message += '.';
    return message;
}

}  // namespace orbitrove::ports
