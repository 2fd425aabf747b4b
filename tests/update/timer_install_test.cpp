// --install-timer carries the Wine prefix it was installed with, since the timer's runs do not
// see the shell's $WINEPREFIX; its messages print as lines, the crontab line included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FileContents.h"
#include "TempStore.h"
#include "update/cli/Options.h"
#include "update/cli/Run.h"

namespace orbitrove::update::testing {
namespace timer_install_test {

namespace stdfs = std::filesystem;
using orbitrove::testing::ReadFile;
using orbitrove::testing::WriteFile;

// A prefix counts as holding SkyMap Pro by a section like this one in its user.reg. The file
// itself doubles the backslashes of a key, hence four of them in a C++ literal.
const std::string kSkymapUserReg =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n\n"
    "[Software\\\\SkyMap Software\\\\SkyMap Pro v9\\\\AltAzGrid] 1797406331\n\n";
// A readable registry file without the SkyMap Pro section, so that a prefix can exist and still
// not qualify.
const std::string kOtherUserReg = "WINE REGISTRY Version 2\n\n[Software\\\\Wine] 1797406331\n\n";

// Sets an environment variable for one scope, or removes it when given no value, and puts the
// former state back at the end. The old value is copied before the change because the pointer from
// getenv may not survive setenv. The name is kept as a bare pointer, so it must outlive the
// object; string literals do.
class Variable {
public:
    Variable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    // Tests whether there was an old value, not whether it had text: a variable that was set but
    // empty comes back empty, not unset.
    ~Variable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// execStart stays empty when the unit has no such line.
struct Installed {
    int status = -1;
    std::string out, err, execStart;
};

class TimerInstall : public ::testing::Test {
protected:
    // Three prefixes to choose from: ~/.wine and "empty" without SkyMap Pro, and "skymap" with it.
    // A test that needs it in ~/.wine rewrites that user.reg.
    void SetUp() override {
        home_ = store_.dir() / "home";
        for (const stdfs::path& prefix : {home_ / ".wine", store_.dir() / "skymap", store_.dir() / "empty"})
            stdfs::create_directories(prefix);
        WriteFile(home_ / ".wine" / "user.reg", kOtherUserReg);
        WriteFile(store_.dir() / "skymap" / "user.reg", kSkymapUserReg);
        WriteFile(store_.dir() / "empty" / "user.reg", kOtherUserReg);
    }

    // systemctl answers with status; the run's output and the service's ExecStart line.
    Installed install(std::vector<std::string> args, int status = 0) {
        // Both variables point into the temporary folder, so the unit file and the lookup of
        // ~/.wine stay away from the account that runs the tests. They are restored when install
        // returns.
        Variable config("XDG_CONFIG_HOME", (store_.dir() / "config").string());
        Variable home("HOME", home_.string());
        cli::RunServices services;
        services.executable = "/usr/bin/orbitrove-update";
        // No command is started: each one just answers with the given status. 0 plays a working
        // systemctl, and -1 one that cannot be used, which leads to the crontab advice.
        services.commands = [status](const std::vector<std::string>&) { return status; };
        std::string error;
        const auto options = cli::ParseOptions(args, error);
        EXPECT_TRUE(options) << error;
        std::ostringstream out, err;
        Installed installed;
        installed.status = cli::Run(*options, {store_.locations(), {}}, out, err, false, services);
        installed.out = out.str();
        installed.err = err.str();
        const std::string unit = ReadFile(store_.dir() / "config" / "systemd" / "user" / "orbitrove-update.service");
        const auto at = unit.find("ExecStart=");
        // The line is cut out without its line break. Were it the last line with no break after
        // it, find would give npos and substr would simply stop at the end of the text.
        if (at != std::string::npos)
            installed.execStart = unit.substr(at, unit.find('\n', at) - at);
        return installed;
    }

    orbitrove::testing::TempStore store_;
    stdfs::path home_;
};

TEST_F(TimerInstall, TheTimerCarriesThePrefixAsResolvedWhenItWasInstalled) {
    const std::string skymap = (store_.dir() / "skymap").string(), empty = (store_.dir() / "empty").string();
    const std::string plain = "ExecStart=\"/usr/bin/orbitrove-update\" --from-timer --quiet";
    // The rows show the order of choice: the option, then an exported $WINEPREFIX, then ~/.wine.
    // The first two are taken as given, even without SkyMap Pro: in the second row "empty" wins
    // although ~/.wine has the settings. Only ~/.wine must qualify, and when it does not, the
    // command carries no prefix.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::string> winePrefix;  // exported
        bool homeHoldsSkymap;
        std::string execStart, note;
    } cases[] = {
        {"$WINEPREFIX exported", {}, skymap, false, plain + " --wine-prefix \"" + skymap + "\"",
         "Its runs use the Wine prefix " + skymap + ".\n"},
        {"$WINEPREFIX without SkyMap Pro yet", {}, empty, true, plain + " --wine-prefix \"" + empty + "\"",
         "Its runs use the Wine prefix " + empty + ", which holds no SkyMap Pro settings yet.\n"},
        {"the option wins", {"--wine-prefix", skymap}, empty, false, plain + " --wine-prefix \"" + skymap + "\"",
         "Its runs use the Wine prefix " + skymap + ".\n"},
        {"~/.wine with SkyMap Pro", {}, std::nullopt, true, plain + " --wine-prefix \"" + (home_ / ".wine").string() + "\"",
         "Its runs use the Wine prefix " + (home_ / ".wine").string() + ".\n"},
        {"nothing holds SkyMap Pro", {}, std::nullopt, false, plain,
         "No Wine prefix holds SkyMap Pro's settings (" + (home_ / ".wine").string() + " does not)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each row, or the settings one row put in ~/.wine would decide the next.
        WriteFile(home_ / ".wine" / "user.reg", c.homeHoldsSkymap ? kSkymapUserReg : kOtherUserReg);
        // A row without a value removes the variable, so a $WINEPREFIX in the shell that runs the
        // tests cannot change the result.
        Variable prefix("WINEPREFIX", c.winePrefix);
        std::vector<std::string> args{"--install-timer"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Installed installed = install(args);
        EXPECT_EQ(installed.status, 0) << installed.err;
        EXPECT_EQ(installed.execStart, c.execStart);
        // The leading line break checks that the note starts a line of its own.
        EXPECT_NE(installed.out.find("\n" + c.note), std::string::npos) << installed.out;
    }
}

// Without systemd the crontab line is printed on a line of its own, ready to paste.
TEST_F(TimerInstall, TheCrontabLineIsALineOfItsOwn) {
    Variable prefix("WINEPREFIX", (store_.dir() / "skymap").string());
    const Installed installed = install({"--install-timer", "6h"}, -1);
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(installed.out.find("add this line with crontab -e:\n0 */6 * * * '/usr/bin/orbitrove-update' --from-timer "
                                 "--quiet --wine-prefix '" + (store_.dir() / "skymap").string() + "'\n"),
              std::string::npos)
        << installed.out;
    // The literal is four visible characters, a backslash and x0A: what would be printed if the
    // message's line breaks were escaped like control bytes.
    EXPECT_EQ(installed.out.find("\\x0A"), std::string::npos) << installed.out;
}

}  // namespace timer_install_test
}  // namespace orbitrove::update::testing
