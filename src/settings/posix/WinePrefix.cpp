/*
 * Settles which Wine prefix a process uses and builds the hive that reaches into it. The option
 * taken from the command line feeds the candidate choice, and the candidate is kept only if its
 * registry holds the per-user key. The chosen folder then goes to OpenWineRoutedHive, which does
 * not check it again.
 */
#include "settings/posix/WinePrefix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "settings/posix/RoutedHive.h"
#include "settings/posix/WineHive.h"

namespace orbitrove::settings {

namespace stdfs = std::filesystem;

namespace {

constexpr const char* kOption = "--wine-prefix";

stdfs::path Home() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

}  // namespace

stdfs::path WinePrefixCandidate(const std::optional<std::string>& option) {
    // Relative folders are fixed against the current directory here, so a later change of
    // directory does not move the prefix.
    if (option)
        return stdfs::absolute(*option);
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return stdfs::absolute(prefix);
    return Home() / ".wine";
}

bool HoldsSkymapKeys(const stdfs::path& prefix, const WineCalls& calls) {
    std::error_code error;
    // With the error argument a missing or unreachable file counts as no keys instead of throwing,
    // and no WineHive is built.
    if (!stdfs::is_regular_file(prefix / "user.reg", error))
        return false;
    return WineHive(prefix, RootKey::CurrentUser, kWineUserScope, calls).keyExists(kWineUserScope);
}

std::optional<stdfs::path> SelectWinePrefix(const std::optional<std::string>& option, const WineCalls& calls) {
    std::optional<stdfs::path> chosen;
    // Only one candidate is tried: an option naming a prefix without the keys gives none, with no
    // fallback to WINEPREFIX.
    stdfs::path candidate = WinePrefixCandidate(option);
    if (HoldsSkymapKeys(candidate, calls))
        chosen = candidate;
    return chosen;
}

std::optional<std::string> TakeWinePrefixOption(std::vector<std::string>& args) {
    std::optional<std::string> value;
    const std::string withEquals = std::string(kOption) + "=";
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] == kOption) {
            if (i + 1 == args.size() || args[i + 1].empty())
                throw std::invalid_argument(std::string(kOption) + " needs a folder");
            value = args[i + 1];
            // i stays put, as the next argument slides into its place: in {a, --wine-prefix, d,
            // b}, b lands at index 1.
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        } else if (args[i].rfind(withEquals, 0) == 0) {
            value = args[i].substr(withEquals.size());
            if (value->empty())
                throw std::invalid_argument(std::string(kOption) + " needs a folder");
            args.erase(args.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    return value;
}

std::unique_ptr<Hive> OpenWineRoutedHive(RootKey root, std::unique_ptr<Hive> own, const stdfs::path& prefix,
                                         const WineCalls& calls) {
    const char* scope = root == RootKey::CurrentUser ? kWineUserScope : kWineMachineScope;
    // Both hives get the same scope, so the keys routed to the prefix are those its WineHive
    // serves.
    return std::make_unique<RoutedHive>(std::move(own), std::make_unique<WineHive>(prefix, root, scope, calls), scope);
}

}  // namespace orbitrove::settings
