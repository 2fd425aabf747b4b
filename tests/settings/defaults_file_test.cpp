// The provisioning file, imported as the run script does, gives a first start without a
// registry error and leaves values already present alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempStore.h"
#include "settings/AppSettings.h"

namespace orbitrove::settings {
namespace defaults_file_test {

using catalog::Kind;

// Turns each call it receives into one line of text, so a test compares a single vector to check
// which calls came, with which arguments and in which order. The fixture below points a temporary
// store at the file the import tool will write. A test then runs Import and reads the result
// through ReadCatalogUrl, CheckFormspecs or the store itself; values that have to survive are set
// before Import.
class Target : public FormspecsTarget {
public:
    void setGradientColours(Colour top, Colour bottom) override {
        calls.push_back("gradient " + std::to_string(top) + " " + std::to_string(bottom));
    }
    void setBackgroundBitmap(bool bitmap) override { calls.push_back(bitmap ? "bitmap" : "gradient kind"); }
    void setFloppyChecked(FloppyChoice choice, bool checked) override {
        calls.push_back("floppy " + std::to_string(static_cast<int>(choice)) + (checked ? " on" : " off"));
    }
    std::vector<std::string> calls;
};

// A store whose current-user file is where orbitrove-reg finds it through XDG_CONFIG_HOME.
class DefaultsFile : public ::testing::Test {
protected:
    void SetUp() override {
        store_.locations().currentUser = config() / "orbitrove" / "registry" / "HKEY_CURRENT_USER.db";
    }
    std::filesystem::path config() const { return store_.dir() / "config"; }
    // Imports the provisioning file as scripts/run.sh does.
    void Import() {
        // Both XDG variables point into the temporary folder, so the tool is not directed at the
        // user's own configuration. The single quotes keep a path with spaces in one piece for the
        // shell.
        const std::string command = "XDG_CONFIG_HOME='" + config().string() + "' XDG_CONFIG_DIRS='" +
                                    (store_.dir() / "xdg").string() + "' '" ORBITROVE_REG_TOOL "' import '" +
                                    ORBITROVE_SOURCE_DIR "/data/orbitrove-defaults.reg' /keep >/dev/null";
        // A fatal assertion in a helper returns from the helper alone, so the tests wrap Import in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    testing::TempStore store_;
};

TEST_F(DefaultsFile, FirstStartReadsEverySettingWithoutError) {
    ASSERT_NO_FATAL_FAILURE(Import());
    EXPECT_EQ(ReadCatalogUrl(store_.locations(), Kind::Comet),
              "http://www.minorplanetcenter.net/iau/Ephemerides/Comets/Soft01Cmt.txt");
    EXPECT_EQ(ReadCatalogUrl(store_.locations(), Kind::Satellite),
              "http://celestrak.org/NORAD/elements/gp.php?GROUP=visual&FORMAT=tle");
    Target target;
    ASSERT_NO_THROW(CheckFormspecs(store_.locations(), target));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"gradient 16711680 8388736", "gradient kind", "floppy 0 off",
                                                      "floppy 1 off", "floppy 2 off"}));
    EXPECT_FALSE(ReadAsteroidFloppyChoice(store_.locations()));
}

TEST_F(DefaultsFile, ValuesAlreadyPresentAreKept) {
    store_.setString(keys::kSatelliteUrl, values::kCurrentUrl, "http://mirror.test/visual.tle");
    store_.setDword(keys::kFC, values::kBackgroundKind, 1);
    ASSERT_NO_FATAL_FAILURE(Import());
    EXPECT_EQ(ReadCatalogUrl(store_.locations(), Kind::Satellite), "http://mirror.test/visual.tle");
    EXPECT_EQ(store_.dword(keys::kFC, values::kBackgroundKind), 1u);
    // This value was not set beforehand, so its arrival shows that the import really ran; without
    // this check an import that did nothing would pass.
    EXPECT_EQ(store_.dword(keys::kFC, values::kTopColour), 16711680u);
}

}  // namespace defaults_file_test
}  // namespace orbitrove::settings
