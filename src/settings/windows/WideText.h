#pragma once
// The registry's strings: UTF-8 here, UTF-16 in the registry.
#include <string>
#include <vector>

#include "text/windows/Utf16.h"

namespace orbitrove::settings {

// Throws HiveError for text that is not UTF-8: a name must not change on its way in. The way
// back is text::Utf8FromWide (unpaired surrogates, which the registry accepts, become U+FFFD).
std::wstring Widen(const std::string& text);

// A string value's bytes: UTF-8 with its terminating NUL here, UTF-16 with its NUL in the
// registry. Multi-strings keep their inner NULs; data without a terminating NUL gets one.
std::vector<unsigned char> RegistryStringBytes(const std::vector<unsigned char>& utf8);
std::vector<unsigned char> HiveStringBytes(const std::vector<unsigned char>& utf16);

}  // namespace orbitrove::settings
