// A run killed with SIGKILL cannot remove its staging file; the next run sweeps such leftovers
// once they are older than a run's deadline, and nothing else.
#include "UpdaterFixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <set>

#include "SampleCatalogues.h"

namespace orbitrove::update::testing {
namespace leftovers_test {

// This file's runs of the updater, as a suite of their own.
using LeftoversRun = UpdaterFixture;

void Backdate(const stdfs::path& path, std::chrono::seconds age) {
    const auto when = std::chrono::system_clock::now() - age;
    const timespec times[2] = {{std::chrono::system_clock::to_time_t(when), 0},
                               {std::chrono::system_clock::to_time_t(when), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(LeftoversRun, ARunSweepsWhatAKilledRunLeftAndNothingElse) {
    https_->setRoutes("{\"/c\": {\"body\": \"" + JsonText(Comets(1)) + "\"}}");
    setSource(catalog::Kind::Comet, https_->url("/c"));
    const auto old = std::chrono::hours(1);  // past the default deadline of 30 minutes
    const std::set<std::string> left = {
        ".comet.cat.k1lled9run.part", ".comet.cat.zip.k1lled9run.part",  // swept
    };
    const std::set<std::string> kept = {
        ".comet.cat.running.part",      // young: a run may still be writing it
        ".satellite.tle.k1Lled.part",   // another catalogue's, not fetched in this run
        ".comet.cat.notes",             // not our pattern
        ".comet.cat.OLD.part",          // nor this: the writer never makes it
        ".comet.cat.link.part",         // a link, not a file of ours
    };
    for (const std::string& name : left)
        std::ofstream(downloads_ / name) << "half a catalogue";
    for (const std::string& name : kept)
        if (name != ".comet.cat.link.part")
            std::ofstream(downloads_ / name) << "keep";
    stdfs::create_symlink(store_.dir() / "elsewhere", downloads_ / ".comet.cat.link.part");
    for (const std::string& name : left)
        Backdate(downloads_ / name, old);
    for (const std::string& name : kept)
        if (name != ".comet.cat.running.part")
            Backdate(downloads_ / name, old);

    ASSERT_EQ(run({"comet"}).status, 0);
    const std::vector<std::string> stray = strayFiles();
    EXPECT_EQ(std::set<std::string>(stray.begin(), stray.end()), kept);
}

}  // namespace leftovers_test
}  // namespace orbitrove::update::testing
