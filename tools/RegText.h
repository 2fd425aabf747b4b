#pragma once
// Text encodings at the tool's edges: the stores hold UTF-8, .reg files and Windows' string
// payloads are UTF-16LE.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orbitrove::regtool {

using Bytes = std::vector<std::uint8_t>;

// UTF-8 to UTF-16LE code units as bytes. A byte that is not part of a valid UTF-8 sequence
// becomes U+FFFD and sets *lossy (when given); NULs are kept, so a whole REG_MULTI_SZ converts.
Bytes Utf8ToUtf16Le(const std::string& text, bool* lossy = nullptr);

// UTF-16LE bytes to UTF-8, NULs kept; nothing for an odd byte count or an unpaired surrogate.
std::optional<std::string> Utf16LeToUtf8(const Bytes& bytes);

bool IsValidUtf8(const std::string& text);

// A text file that cannot be decoded.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file's text as UTF-8: UTF-16LE with its byte-order mark (what regedit and reg.exe write),
// UTF-8 with or without one. Line ends are left as they are.
std::string DecodeTextFile(const Bytes& bytes);

// Text as reg.exe writes its files: UTF-16LE with a byte-order mark. "\n" becomes "\r\n".
Bytes EncodeRegFileText(const std::string& text);

}  // namespace orbitrove::regtool
