#pragma once
// Registry text writes bytes and character escapes in hexadecimal: Wine's registry files and
// .reg files alike.

namespace orbitrove::settings {

// The value of a hexadecimal digit in either case; -1 for any other character.
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace orbitrove::settings
