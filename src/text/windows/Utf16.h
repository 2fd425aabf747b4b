#pragma once
// UTF-8 inside, UTF-16 at the Windows API: the conversions for the layers that call it.
#include <optional>
#include <string>
#include <string_view>

namespace orbitrove::text {

// Nothing for text that is not UTF-8, so that a name never changes on its way out.
std::optional<std::wstring> WideFromUtf8(std::string_view text);
// Unpaired surrogates, which Windows' names may hold, become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

}  // namespace orbitrove::text
