#pragma once
// One code point at a time to and from UTF-8: the stores fold the case of UTF-8 names, the
// registry tool converts UTF-8 to and from UTF-16, and printed text is checked for it.
#include <cstddef>
#include <string>
#include <string_view>

namespace orbitrove::text {

// Appends cp as UTF-8 (1 to 4 bytes). cp is not checked: callers pass code points that came
// from valid text.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes the well-formed UTF-8 sequence that starts at text[i] (i < text.size()) into cp and
// returns its length, 1 for ASCII. Returns 0, with cp unspecified, when text[i] starts none: a
// continuation byte, an overlong form, a surrogate, a code point above U+10FFFF, a bad
// continuation byte or a sequence cut off by the end of text.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp);

}  // namespace orbitrove::text
