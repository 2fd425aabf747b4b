#pragma once
// The .reg text format of regedit and reg.exe ("Windows Registry Editor Version 5.00").
//
// Reading: [KEY] and [-KEY] lines; "name"= or @= followed by "string" (escapes \\ \" \n \r),
// dword:xxxxxxxx, hex:bytes, hex(N):bytes (hex lines continue after a trailing backslash) or - to
// delete; comment lines start with ';'. In hex(1), hex(2) and hex(7) the bytes are UTF-16LE text,
// which the stores keep as UTF-8.
#include <string>
#include <vector>

#include "RegText.h"
#include "RegValues.h"

namespace orbitrove::regtool {

struct RegEntry {
    enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind = Kind::CreateKey;
    KeyPath key;
    std::string name;      // SetValue, DeleteValue
    settings::Value value; // SetValue
    int line = 0;          // where the entry starts, counting from 1
};

// A line that does not follow the format; what() starts with "line N: ".
class RegFormatError : public InputError {
public:
    RegFormatError(int line, const std::string& message);
    int line() const { return line_; }

private:
    int line_;
};

inline constexpr const char* kRegFileHeader = "Windows Registry Editor Version 5.00";

// The whole text (UTF-8, CRLF or LF line ends), in file order. Throws RegFormatError for the first
// line that cannot be read, so that nothing is applied from a file with an error in it.
std::vector<RegEntry> ParseRegText(const std::string& text);
// A file's bytes: UTF-16LE with a byte-order mark or UTF-8 (EncodingError, RegFormatError).
std::vector<RegEntry> ParseRegFile(const Bytes& bytes);

struct ExportedKey {
    std::string fullName;  // e.g. "HKEY_CURRENT_USER\Software\Foo"
    std::vector<settings::NamedValue> values;
};

// Names with control characters (ControlCharacterIn) are refused with RegFormatError when read
// and InputError when written: no .reg file carries them.

// One value's line(s) as regedit writes them, without the final line end ("\n" inside, before
// continued hex lines). *lossy is set when string bytes were not valid UTF-8.
std::string FormatRegValue(const settings::NamedValue& value, bool* lossy = nullptr);
// The file's text with "\n" line ends; lossyValues (when given) receives "KEY\name" of every value
// whose string bytes were not valid UTF-8 and were written with U+FFFD in their place.
std::string FormatRegText(const std::vector<ExportedKey>& keys, std::vector<std::string>* lossyValues = nullptr);

}  // namespace orbitrove::regtool
