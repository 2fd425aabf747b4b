#pragma once
// Text that came from a server, a file or the store, made safe to print: a terminal obeys
// control characters (ESC starts a command sequence), and a JSON reader refuses invalid UTF-8.
#include <string>
#include <string_view>

namespace orbitrove::text {

// Valid UTF-8 is kept as it is; C0 controls (line breaks and tabs included, so a line stays one
// line), DEL and bytes that are not valid UTF-8 become "\x1B"-style escapes, C1 controls
// "\u009B". Backslashes are kept (the registry's key paths are full of them), doubled only
// before an escape or text that reads like one, so every escape reads back one way.
std::string PrintableText(std::string_view text);

// A quoted JSON string that is always valid UTF-8: invalid bytes become U+FFFD, control
// characters (C0, DEL, C1) \u00XX or their short forms.
std::string JsonString(std::string_view text);

}  // namespace orbitrove::text
