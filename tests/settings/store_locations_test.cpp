// Root names, where the two stores live, and how a root's store opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "fakes/TempStore.h"
#include "settings/Stores.h"

namespace orbitrove::settings {
namespace store_locations_test {

TEST(RootNames, ShortAndLongFormsInAnyCase) {
    // The whole string has to match a root name, with only letter case ignored: a trailing
    // backslash, a leading space and the empty string all give nullopt, and so does HKCR, a real
    // Windows root that has no store here.
    const std::map<std::string, std::optional<RootKey>> cases = {
        {"HKCU", RootKey::CurrentUser},         {"hkcu", RootKey::CurrentUser},
        {"HKEY_CURRENT_USER", RootKey::CurrentUser}, {"Hkey_Current_User", RootKey::CurrentUser},
        {"HKLM", RootKey::LocalMachine},        {"hkey_local_machine", RootKey::LocalMachine},
        {"HKCR", std::nullopt},                 {"HKEY_CURRENT_USER\\", std::nullopt},
        {"", std::nullopt},                     {" HKCU", std::nullopt},
    };
    for (const auto& [name, root] : cases)
        EXPECT_EQ(ParseRootName(name), root) << name;
    EXPECT_EQ(RootName(RootKey::CurrentUser), "HKEY_CURRENT_USER");
    EXPECT_EQ(RootName(RootKey::LocalMachine), "HKEY_LOCAL_MACHINE");
}

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    // Saves the old value only the first time a name is set. The loop over the cases below sets
    // XDG_CONFIG_HOME four times, and saving each time would put back a test value instead of the
    // original one.
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // Copied into a string because the buffer getenv returns may change with the next
            // setenv. nullopt records that the variable was unset, which is not the same as empty.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        // A null value removes the variable, while "" leaves it set but empty; the cases below
        // need both.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

private:
    // One entry for each name touched, holding its value from before the first set, or nullopt if
    // it had none.
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(StoreLocations, FollowTheXdgVariablesAndTheirDefaults) {
    struct Case {
        const char* configHome;
        const char* configDirs;
        const char* currentUser;
        const char* localMachine;
    };
    // Only the first usable entry of XDG_CONFIG_DIRS counts: "/sys1:/sys2" gives /sys1, while
    // "::relative:/sys2" passes over two empty entries and a relative one to reach /sys2.
    const Case cases[] = {
        {"/cfg", "/sys1:/sys2", "/cfg/orbitrove/registry/HKEY_CURRENT_USER.db",
         "/sys1/orbitrove/registry/HKEY_LOCAL_MACHINE.db"},
        {nullptr, nullptr, "/home/ann/.config/orbitrove/registry/HKEY_CURRENT_USER.db",
         "/etc/xdg/orbitrove/registry/HKEY_LOCAL_MACHINE.db"},
        // Empty and relative entries do not count.
        {"", "", "/home/ann/.config/orbitrove/registry/HKEY_CURRENT_USER.db",
         "/etc/xdg/orbitrove/registry/HKEY_LOCAL_MACHINE.db"},
        {"relative/cfg", "::relative:/sys2", "/home/ann/.config/orbitrove/registry/HKEY_CURRENT_USER.db",
         "/sys2/orbitrove/registry/HKEY_LOCAL_MACHINE.db"},
    };
    Environment environment;
    // Fixes the base of the ~/.config default, so the expected paths don't depend on who runs the
    // test.
    environment.set("HOME", "/home/ann");
    for (const Case& c : cases) {
        environment.set("XDG_CONFIG_HOME", c.configHome);
        environment.set("XDG_CONFIG_DIRS", c.configDirs);
        StoreLocations locations = StoreLocations::fromEnvironment();
        EXPECT_EQ(locations.currentUser, c.currentUser);
        EXPECT_EQ(locations.localMachine, c.localMachine);
        EXPECT_FALSE(locations.currentUserReadOnly || locations.localMachineReadOnly);
    }
}

// Each call reads the environment as it is then, and names no prefix: main adds the one it chose.
TEST(StoreLocations, FromEnvironmentReadsTheEnvironmentOfEachCall) {
    Environment environment;
    environment.set("XDG_CONFIG_HOME", "/first");
    EXPECT_EQ(StoreLocations::fromEnvironment().currentUser, "/first/orbitrove/registry/HKEY_CURRENT_USER.db");

    // A result cached from the first call would still say /first here.
    environment.set("XDG_CONFIG_HOME", "/second");
    EXPECT_EQ(StoreLocations::fromEnvironment().currentUser, "/second/orbitrove/registry/HKEY_CURRENT_USER.db");
    EXPECT_FALSE(StoreLocations::fromEnvironment().winePrefix.has_value());
}

TEST(OpenHive, OpensEachRootsOwnFileAndHonoursReadOnly) {
    testing::TempStore store;
    // Each root gets a differently named key, so two roots sharing one file would show up in the
    // keyExists checks below.
    OpenHive(RootKey::CurrentUser, store.locations())->createKey("User");
    OpenHive(RootKey::LocalMachine, store.locations())->createKey("Machine");
    EXPECT_TRUE(std::filesystem::exists(store.locations().currentUser));
    EXPECT_TRUE(std::filesystem::exists(store.locations().localMachine));
    EXPECT_FALSE(OpenHive(RootKey::CurrentUser, store.locations())->keyExists("Machine"));
    EXPECT_TRUE(OpenHive(RootKey::LocalMachine, store.locations())->keyExists("machine"));

    // The flag applies to hives opened from here on, and to this root alone: the user's store
    // stays writable.
    store.locations().localMachineReadOnly = true;
    EXPECT_TRUE(OpenHive(RootKey::CurrentUser, store.locations())->writable());
    auto machine = OpenHive(RootKey::LocalMachine, store.locations());
    EXPECT_FALSE(machine->writable());
    // Read-only still reads what the earlier, writable hive stored; only the change after it is
    // refused.
    EXPECT_TRUE(machine->keyExists("Machine"));
    EXPECT_THROW(machine->createKey("Other"), HiveError);
}

}  // namespace store_locations_test
}  // namespace orbitrove::settings
