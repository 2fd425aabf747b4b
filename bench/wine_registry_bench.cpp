// SkyMap Pro's keys in a Wine prefix: the direct file access against Wine's own `wine reg`, and
// the applet's start-up sequence with a Wine prefix against the own store, in the same run.
// Usage: wine_registry_bench [rounds]   (creates a prefix first, which takes a while)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "TempStore.h"
#include "host/SkymapHost.h"
#include "settings/AppSettings.h"
#include "settings/posix/WineHive.h"
#include "settings/posix/WinePrefix.h"

namespace stdfs = std::filesystem;
using namespace orbitrove;

namespace {

// Wall time, so waiting for a child process such as wine counts in full.
double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs work once per round, in order, so changes it makes carry over into the next round. Needs
// rounds of at least 1; 9 rounds return the fifth smallest time, and an even count the upper of
// the middle two.
double Median(int rounds, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
        times.push_back(Seconds(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Read by Wine and Server on each call, so main sets it before the first of them. It goes into the
// shell command between single quotes.
std::string Prefix;

// The command passes through a shell, so args brings its own single quotes, which keep the
// backslashes of registry keys literal. The shell's and wine's own start-up are part of any time
// taken around this call.
void Wine(const std::string& args) {
    const std::string command = "WINEPREFIX='" + Prefix + "' wine " + args + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

void Server(const char* option) {
    // Its status does not matter: a prefix without a server is what -k and -w leave anyway.
    [[maybe_unused]] const int status =
        std::system(("WINEPREFIX='" + Prefix + "' wineserver " + option + " >/dev/null 2>&1").c_str());
}

// Holds the chosen index in memory, so the asteroid catalogue check can run without a window.
class Selector : public host::AsteroidTypeSelector {
public:
    int selectedIndex() const override { return index_; }
    void selectIndex(int index) override { index_ = index; }

private:
    int index_ = 0;
};

// FormCreate's host part: version, Data directory, asteroid catalogue, registration.
void StartUp(const settings::StoreLocations& locations, const std::string& downloads) {
    // New for each run, so the check at the end sees only the dialogs of this start-up.
    testing::RecordingDialogs dialogs;
    Selector selector;
    // Comes first because the catalogue check and the registration both take the version found
    // here.
    const std::string version = host::CheckSkymapVersion(locations, dialogs);
    std::string dir;
    host::CheckSkymapInstallPath(locations, dir, downloads, dialogs);
    host::CheckSkymapAstCat(locations, version, downloads, selector);
    host::UpdateReg(locations, version);
    // An empty version or any dialog ends the bench, so a start-up that gave up early is not timed
    // as a quick one.
    if (version.empty() || !dialogs.shown.empty()) {
        std::fprintf(stderr, "start-up did not find SkyMap Pro\n");
        std::exit(1);
    }
}

// Takes seconds and prints milliseconds. The factor is peer over ours: 0.5 ms against 20 ms prints
// 40 x faster.
void Row(const char* what, double ours, const char* peerName, double peer) {
    std::printf("%-44s %9.2f ms   %-28s %9.2f ms   %7.0f x faster\n", what, ours * 1e3, peerName, peer * 1e3, peer / ours);
}

}  // namespace

int main(int argc, char** argv) {
    // At least one round, since Median needs a sample to pick.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    ::setenv("DISPLAY", "", 1);
    testing::TempStore store;
    Prefix = (store.dir() / "prefix").string();
    const std::string downloads = (store.dir() / "downloads").string();
    stdfs::create_directories(downloads);

    std::printf("creating a Wine prefix ...\n");
    const std::string version = "HKCU\\Software\\SkyMap Software\\SkyMap Pro v9\\";
    // The first of these calls also creates the prefix. /f keeps reg from asking before it
    // overwrites.
    for (const char* sub : {"AltAzGrid", "Comet", "Asteroid", "EarthSat"})
        Wine("reg add '" + version + sub + "' /f");
    Wine(std::string("reg add 'HKLM\\") + host::kAppPathsKey + "' /ve /d 'C:\\Program Files\\SkyMap Pro 9\\SkyMap32.exe' /f");
    // Drive C: of the prefix is its drive_c folder, so this matches the program path registered
    // just above.
    stdfs::create_directories(stdfs::path(Prefix) / "drive_c" / "Program Files" / "SkyMap Pro 9" / "Data");
    // wineserver keeps the registry in memory and writes it to the prefix's files as it shuts
    // down. Waiting with -w makes sure they are complete before they are read directly.
    Server("-k");
    Server("-w");

    store.setString(settings::keys::kPath, settings::values::kSetPath, downloads);
    store.setString(settings::keys::kAst, settings::values::kAsteroidType, "SkyMap.cat");
    const std::string key = "Software\\SkyMap Software\\SkyMap Pro v9\\Comet";
    // Wine maps Z: to the root of the Unix file system, so the absolute path can follow it
    // unchanged.
    const std::string comet = "Z:" + downloads + "/comet.cat";
    auto cometValue = [&] {
        std::vector<std::uint8_t> data(comet.begin(), comet.end());
        // The value's bytes include the closing zero: "Z:/tmp/a/comet.cat" is stored as 19 bytes,
        // not 18.
        data.push_back(0);
        return settings::Value{settings::ValueType::String, data};
    }();

    std::printf("\none operation, median of %d rounds\n", rounds);
    // The WineHive is constructed inside the timed work, so each round pays for that as well as
    // for the lookup.
    const double directRead = Median(rounds, [&] {
        settings::WineHive(Prefix, settings::RootKey::CurrentUser, settings::kWineUserScope).value(key, "Catalog");
    });
    const double directWrite = Median(rounds, [&] {
        settings::WineHive(Prefix, settings::RootKey::CurrentUser, settings::kWineUserScope)
            .setValue(key, "Catalog", cometValue);
        // Puts one more x in front after each write, so no round writes the data that is already
        // there.
        cometValue.data.insert(cometValue.data.begin(), 'x');  // a different value each round
    });
    // Each round stops the server again, so the next query has to start one; that shutdown is part
    // of the time. At most 3 rounds, as each is slow.
    const double coldQuery = Median(std::min(rounds, 3), [&] {
        Wine("reg query 'HKCU\\" + key + "' /v Catalog");
        Server("-k");
        Server("-w");
    });

    // Start-up, own store: SkyMap Pro's keys as the applet keeps them without Wine.
    store.locations().winePrefix.reset();
    for (const char* sub : {"AltAzGrid", "Comet", "Asteroid", "EarthSat"})
        store.createKey(settings::RootKey::CurrentUser, std::string("Software\\SkyMap Software\\SkyMap Pro v9\\") + sub);
    const double startOwn = Median(rounds, [&] { StartUp(store.locations(), downloads); });
    // Turns the same StartUp back to the prefix. No server is running at this point, because the
    // last cold query stopped it.
    store.locations().winePrefix = Prefix;
    const double startPrefix = Median(rounds, [&] { StartUp(store.locations(), downloads); });

    // -p makes the server stay after its last client has gone, so the warm calls below do not pay
    // for starting it.
    Server("-p");
    const double warmQuery = Median(rounds, [&] { Wine("reg query 'HKCU\\" + key + "' /v Catalog"); });
    const double warmAdd = Median(rounds, [&] { Wine("reg add 'HKCU\\" + key + "' /v Catalog /d 'Z:\\tmp\\c.cat' /f"); });
    const double startRunning = Median(std::min(rounds, 3), [&] { StartUp(store.locations(), downloads); });
    // A persistent server does not leave by itself and would outlive the bench.
    Server("-k");
    Server("-w");

    Row("read, file (no wineserver)", directRead, "wine reg query, wineserver up", warmQuery);
    Row("read, file (no wineserver)", directRead, "wine reg query, cold", coldQuery);
    Row("write, file replaced (no wineserver)", directWrite, "wine reg add, wineserver up", warmAdd);
    // These ratios go the other way from Row: they divide by the own store's time, so above 1
    // means slower than the own store.
    std::printf("\napplet start-up (version, Data directory, asteroid catalogue, registration)\n");
    std::printf("  own store                          %9.2f ms\n", startOwn * 1e3);
    std::printf("  Wine prefix, no wineserver         %9.2f ms   (%.1f x own store)\n", startPrefix * 1e3,
                startPrefix / startOwn);
    std::printf("  Wine prefix, wineserver running    %9.2f ms   (%.1f x own store)\n", startRunning * 1e3,
                startRunning / startOwn);
    return 0;
}
