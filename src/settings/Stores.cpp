/*
 * Turns a registry root into its long name and parses short or long spellings back, ignoring ASCII
 * letter case.
 */
#include "settings/Stores.h"


namespace orbitrove::settings {

namespace {

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string RootName(RootKey root) {
    return root == RootKey::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::optional<RootKey> ParseRootName(const std::string& name) {
    std::string upper = Upper(name);
    if (upper == "HKCU" || upper == "HKEY_CURRENT_USER")
        return RootKey::CurrentUser;
    if (upper == "HKLM" || upper == "HKEY_LOCAL_MACHINE")
        return RootKey::LocalMachine;
    // Any other text, the empty string included, gives nullopt, so the caller decides how to
    // report it.
    return std::nullopt;
}

}  // namespace orbitrove::settings
