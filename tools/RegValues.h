#pragma once
// Key names, type names and value data as reg.exe writes and reads them on its command line.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/HexDigit.h"
#include "settings/Hive.h"
#include "settings/Stores.h"

namespace orbitrove::regtool {

// A command-line or .reg input that cannot be used; the text says why.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct KeyPath {
    settings::RootKey root = settings::RootKey::CurrentUser;
    std::string path;  // below the root, "\" between components; empty for the root itself
};

// "HKCU\Software\Foo" and the like: a root name (HKCU, HKLM or their long forms, any case), then
// the path. One trailing "\" is allowed; empty components are not.
KeyPath ParseKeyPath(const std::string& text);

// The long root name followed by the path, e.g. "HKEY_CURRENT_USER\Software\Foo".
std::string FullKeyName(settings::RootKey root, const std::string& path);

// "REG_SZ" and so on; "REG_UNKNOWN" for numbers without a name.
std::string TypeName(settings::ValueType type);
// The types reg.exe accepts after /t, in any letter case.
std::optional<settings::ValueType> ParseTypeName(const std::string& name);

// The data column of `query`: strings up to their first NUL, REG_MULTI_SZ joined by "\0",
// REG_DWORD and REG_QWORD as 0x and lower-case hex digits, everything else as upper-case hex digits.
std::string FormatQueryData(const settings::Value& value);

// The value that `add /t TYPE /d DATA` stores (data absent: the type's empty value). Strings are
// stored as UTF-8 with their terminating NUL, REG_MULTI_SZ with one NUL after each string and one
// more at the end. InputError when the data does not fit the type.
settings::Value ParseAddData(settings::ValueType type, const std::optional<std::string>& data);

// The first control character (U+0000 to U+001F, U+007F to U+009F) in a key or value name.
// Such names are refused: a line break in a name would read back from a .reg file as a line of
// its own, and other control characters drive terminals.
std::optional<char32_t> ControlCharacterIn(std::string_view name);
// text::PrintableText of a key or value name: safe to print on a terminal.
std::string PrintableName(std::string_view name);
// InputError "the WHAT \"NAME\" holds a control character (U+NNNN), ..." when it holds one.
void RefuseControlCharacters(const std::string& what, std::string_view name);

using settings::HexDigit;

}  // namespace orbitrove::regtool
