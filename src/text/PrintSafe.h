#pragma once
// Text that came from a server, a file or the store, made safe to print: a terminal obeys
// control characters (ESC starts a command sequence), and a JSON reader refuses invalid UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace orbitrove::text {

// Valid UTF-8 is kept as it is; C0 controls (line breaks and tabs included, so a line stays one
// line), DEL and bytes that are not valid UTF-8 become "\x1B"-style escapes, C1 controls
// "\u009B", and so do the characters that rearrange or break a line without being seen: the
// bidirectional controls (U+061C, U+200E/F, U+202A-202E, U+2066-2069) and the line and paragraph
// separators (U+2028/9). Backslashes are kept (the registry's key paths are full of them), doubled only
// before an escape or text that reads like one, so every escape reads back one way.
std::string PrintableText(std::string_view text);

// A quoted JSON string that is always valid UTF-8: invalid bytes become U+FFFD, control
// characters (C0, DEL, C1) and the layout controls above \u00XX or their short forms.
std::string JsonString(std::string_view text);

// A field of outside text as a message quotes it: its first maxCharacters characters and an
// ellipsis when there is more, so that a hostile line of 64 KiB makes no line of 64 KiB.
// Not escaped: it is printed through PrintableText like the rest of the message.
inline constexpr std::size_t kExcerptCharacters = 80;
std::string Excerpt(std::string_view text, std::size_t maxCharacters = kExcerptCharacters);

}  // namespace orbitrove::text
