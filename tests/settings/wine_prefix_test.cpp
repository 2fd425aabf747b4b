// Which Wine prefix is used, and that only SkyMap Pro's keys go there: a prefix made of plain
// files, no Wine needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempStore.h"
#include "settings/Registry.h"
#include "settings/posix/WinePrefix.h"
#include "settings/posix/WineRegistryText.h"
#include "settings/posix/WineServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orbitrove::settings {
namespace wine_prefix_test {

namespace stdfs = std::filesystem;
using testing::TempStore;

const std::string kUserReg =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n\n"
    "[Software\\\\SkyMap Software\\\\SkyMap Pro v9\\\\Comet] 1797406331\n#time=1dd8d2f9097099c\n\n";
const std::string kSystemReg =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\SkyMap32.exe] 1797406331\n"
    "@=\"C:\\\\Program Files\\\\SkyMap Pro 9\\\\SkyMap32.exe\"\n\n";

void Write(const stdfs::path& file, const std::string& text) {
    stdfs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string Read(const stdfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets or clears an environment variable for one test and restores it after.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~EnvironmentVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(WinePrefixOption, IsTakenOutOfTheArguments) {
    struct Case {
        std::vector<std::string> args, rest;
        std::optional<std::string> prefix;
    };
    for (const auto& c : std::vector<Case>{
             {{"query", "HKCU\\x"}, {"query", "HKCU\\x"}, std::nullopt},
             {{"--wine-prefix", "/p", "query"}, {"query"}, "/p"},
             {{"query", "--wine-prefix=/p q"}, {"query"}, "/p q"},
             {{"--wine-prefix", "/a", "--wine-prefix", "/b"}, {}, "/b"},
         }) {
        auto args = c.args;
        EXPECT_EQ(TakeWinePrefixOption(args), c.prefix);
        EXPECT_EQ(args, c.rest);
    }
    for (std::vector<std::string> bad : {std::vector<std::string>{"--wine-prefix"}, {"--wine-prefix="}})
        EXPECT_THROW(TakeWinePrefixOption(bad), std::invalid_argument);
}

TEST(WinePrefixSelection, OptionThenWineprefixThenHomeAndOnlyWithSkymapKeys) {
    TempStore store;
    const stdfs::path withKeys = store.dir() / "with", without = store.dir() / "without", home = store.dir() / "home";
    Write(withKeys / "user.reg", kUserReg);
    Write(without / "user.reg", "WINE REGISTRY Version 2\n\n[Software\\\\Wine] 1\n\n");
    Write(home / ".wine" / "user.reg", kUserReg);
    EnvironmentVariable homeVariable("HOME", home.string());
    struct Case {
        std::optional<std::string> option, environment;
        std::optional<stdfs::path> chosen;
    };
    for (const auto& c : std::vector<Case>{
             {withKeys.string(), without.string(), withKeys},
             {without.string(), withKeys.string(), std::nullopt},
             {std::nullopt, withKeys.string(), withKeys},
             {std::nullopt, (store.dir() / "missing").string(), std::nullopt},
             {std::nullopt, std::nullopt, home / ".wine"},
         }) {
        EnvironmentVariable prefixVariable("WINEPREFIX", c.environment);
        EXPECT_EQ(SelectWinePrefix(c.option), c.chosen) << c.option.value_or("-") << " " << c.environment.value_or("-");
    }
}

TEST(WinePrefixRouting, SkymapKeysLiveInThePrefixAndOwnSettingsInTheStore) {
    TempStore store;
    const stdfs::path prefix = store.dir() / "prefix";
    Write(prefix / "user.reg", kUserReg);
    Write(prefix / "system.reg", kSystemReg);
    store.locations().winePrefix = prefix;
    store.locations().localMachineReadOnly = true;  // as for a user: the prefix's machine keys stay readable

    Registry registry(store.locations());
    ASSERT_TRUE(registry.openKey("Software\\SkyMap Software\\SkyMap Pro v9\\Comet", false));
    registry.writeString("Catalog", "C:\\data\\comet.cat");
    ASSERT_TRUE(registry.openKey("Software\\Vantrell\\Orbitrove\\Path", true));
    registry.writeString("setpath", "/home/me/sky");
    registry.setRootKey(RootKey::LocalMachine);
    ASSERT_TRUE(registry.keyExists("software\\microsoft\\windows\\currentversion\\app paths\\skymap32.exe"));
    ASSERT_TRUE(registry.openKey("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\SkyMap32.exe", false));
    EXPECT_EQ(registry.readString(""), "C:\\Program Files\\SkyMap Pro 9\\SkyMap32.exe");

    auto userReg = WineRegistryText::ParseNative(Read(prefix / "user.reg"));
    const std::string stored = "C:\\data\\comet.cat";
    EXPECT_EQ(userReg.value("Software\\SkyMap Software\\SkyMap Pro v9\\Comet", "Catalog"),
              (Value{ValueType::String, {stored.c_str(), stored.c_str() + stored.size() + 1}}));
    EXPECT_FALSE(userReg.keyExists("Software\\Vantrell"));
    EXPECT_EQ(store.string("Software\\Vantrell\\Orbitrove\\Path", "setpath"), "/home/me/sky");
    store.locations().winePrefix.reset();
    EXPECT_FALSE(store.keyExists("Software\\SkyMap Software"));
    // Nothing beside the files is left in the prefix.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(prefix), stdfs::directory_iterator()), 2);
}

// A process standing in for a wineserver: it works in its socket folder and holds the lock
// there, as long as the object lives.
class LockHolder {
public:
    LockHolder(const stdfs::path& folder, bool worksThere) {
        EXPECT_EQ(::pipe(locked_), 0);
        EXPECT_EQ(::pipe(release_), 0);
        child_ = ::fork();
        if (child_ == 0) {
            ::close(release_[1]);  // so that the parent's close ends the wait below
            if (worksThere && ::chdir(folder.c_str()) != 0)
                ::_exit(1);
            int fd = ::open((folder / "lock").c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_len = 1;  // the first byte, as the wineserver takes it
            char byte = ::fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
            (void)!::write(locked_[1], &byte, 1);
            (void)!::read(release_[0], &byte, 1);
            ::_exit(0);
        }
        char byte = 0;
        EXPECT_EQ(::read(locked_[0], &byte, 1), 1);
        EXPECT_EQ(byte, '1');
    }
    ~LockHolder() {
        ::close(release_[1]);
        ::waitpid(child_, nullptr, 0);
        for (int fd : {locked_[0], locked_[1], release_[0]})
            ::close(fd);
    }

private:
    int locked_[2] = {-1, -1}, release_[2] = {-1, -1};
    pid_t child_ = -1;
};

// A prefix whose wineserver would work in /tmp/<name>/server-..., the folder Debian's Wine names
// in the prefix's "wineserver" file when /run/user/UID is missing.
struct DebianTmpPrefix {
    TempStore store;
    stdfs::path prefix = store.dir() / "prefix";
    std::string folderName = store.dir().filename().string() + "-wine";
    stdfs::path socketFolder;
    DebianTmpPrefix() {
        stdfs::create_directories(prefix);
        Write(prefix / "wineserver", folderName + "\n");
        socketFolder = stdfs::path("/tmp") / folderName / WineServerFolderName(prefix);
        stdfs::create_directories(socketFolder);
    }
    ~DebianTmpPrefix() { stdfs::remove_all(stdfs::path("/tmp") / folderName); }
};

// A wineserver is known by the lock it holds in its socket folder: in the folder Wine's rules
// name, or in whatever folder it works in, which any rule of another Wine build may choose.
TEST(WineServerDetection, ALockHeldByAnotherProcessMeansARunningServer) {
    DebianTmpPrefix debian;
    ASSERT_FALSE(WineServerFolderName(debian.prefix).empty());
    const stdfs::path elsewhere = debian.store.dir() / "elsewhere" / WineServerFolderName(debian.prefix);
    stdfs::create_directories(elsewhere);
    struct Place {
        const char* name;
        stdfs::path folder;
        bool worksThere;
    };
    for (const Place& place : {Place{"named in the prefix's wineserver file", debian.socketFolder, false},
                               Place{"known only as the server's working folder", elsewhere, true}}) {
        SCOPED_TRACE(place.name);
        Write(place.folder / "lock", "");
        EXPECT_FALSE(WineServerRunning(debian.prefix));
        {
            LockHolder server(place.folder, place.worksThere);
            EXPECT_TRUE(WineServerRunning(debian.prefix));
        }
        EXPECT_FALSE(WineServerRunning(debian.prefix));
        stdfs::remove(place.folder / "lock");
    }
}

// Whatever else is at the lock's name is not locked through, nor waited on: the registry
// files are then not Orbitrove's to write, Wine is asked instead.
TEST(WineServerDetection, AnythingButALockFileAtItsNameSendsTheRegistryThroughWine) {
    DebianTmpPrefix debian;
    const stdfs::path lock = debian.socketFolder / "lock";
    const stdfs::path victim = debian.store.dir() / "victim";
    Write(victim, "keep\n");
    struct Planted {
        const char* name;
        std::function<void()> plant;
    };
    for (const Planted& planted : std::vector<Planted>{
             {"symbolic link", [&] { stdfs::create_symlink(victim, lock); }},
             {"FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
             {"folder", [&] { stdfs::create_directory(lock); }},
         }) {
        SCOPED_TRACE(planted.name);
        planted.plant();
        EXPECT_TRUE(WineServerRunning(debian.prefix));
        stdfs::remove_all(lock);
    }
    EXPECT_EQ(Read(victim), "keep\n");
}

}  // namespace wine_prefix_test
}  // namespace orbitrove::settings
