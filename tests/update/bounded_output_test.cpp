// What a source can make the updater write is bounded: a body or an unpacked file past the cap
// ends the transfer, and a body the format check has refused is not read to its end. Either
// way the old catalogue stays and no staging file is left.
#include "UpdaterFixture.h"

#include <algorithm>

#include "unpack/UnpackFixtures.h"
#include "update/CatalogueWriter.h"
#include "update/Target.h"
#include "update/Updater.h"

namespace orbitrove::update::testing {
namespace bounded_output_test {

using catalog::AsteroidForm;
using catalog::Packing;

constexpr std::uint64_t kCap = 1u << 20;

class BoundedOutput : public UpdaterFixture {
protected:
    Target target(catalog::Kind kind, const std::string& fileName, Packing packing, const std::string& route) {
        Target t{};
        t.kind = kind;
        t.name = kind == catalog::Kind::Comet ? "comet" : "asteroid";
        t.fileName = fileName;
        t.directory = downloads_.string();
        t.path = (downloads_ / fileName).string();
        t.url = http_->url(route);
        t.packing = packing;
        if (kind == catalog::Kind::Asteroid)
            t.form = fileName == "MPCORB.DAT" ? AsteroidForm::Mpcorb : AsteroidForm::SkyMapCat;
        t.downloadDirectory = downloads_.string();
        return t;
    }
    UpdateOptions options(std::uint64_t cap) {
        UpdateOptions o;
        o.locations = store_.locations();
        o.force = true;
        o.maxCatalogueBytes = cap;
        return o;
    }
};

// A few KiB that unpack to 64 MiB, by every way a source can be packed.
TEST_F(BoundedOutput, ABombStopsAtTheCapAndKeepsTheOldCatalogue) {
    const std::string zeros(64u << 20, '\0');
    WriteFile(http_->folder() / "bomb.gz", unpack::testing::Gzip(zeros));
    WriteFile(http_->folder() / "plain", std::string(3u << 20, 'x'));
    unpack::testing::MakeZip(http_->folder() / "bomb.zip", {{"SkyMap.cat", zeros}});
    http_->setRoutes(R"({"/MPCORB.DAT.gz": {"file": "bomb.gz"},
                         "/comet.cat": {"file": "bomb.gz", "headers": {"Content-Encoding": "gzip"}},
                         "/plain.cat": {"file": "plain"},
                         "/SkyMap.ZIP": {"file": "bomb.zip"}})");
    struct Case {
        const char* name;
        Target target;
        std::string reason;
    };
    const Case cases[] = {
        {".gz source", target(catalog::Kind::Asteroid, "MPCORB.DAT", Packing::Gzip, "/MPCORB.DAT.gz"),
         "it unpacks to more than 20 times its packed size ("},
        {"Content-Encoding gzip", target(catalog::Kind::Comet, "comet.cat", Packing::Plain, "/comet.cat"),
         "the file grows past the 1048576 bytes allowed"},
        {"plain body", target(catalog::Kind::Comet, "comet.cat", Packing::Plain, "/plain.cat"),
         "the file grows past the 1048576 bytes allowed"},
        {"zip entry", target(catalog::Kind::Asteroid, "SkyMap.cat", Packing::Zip, "/SkyMap.ZIP"),
         "SkyMap.cat in the zip archive: it unpacks to 67108864 bytes, more than the 1048576 allowed for one entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.target.path, "old catalogue\n");
        UpdateOptions o = options(kCap);
        o.validate = nullptr;  // zeros fail the format check too: only the cap may stop them here
        const UpdateReport report = UpdateCatalogue(c.target, o);
        EXPECT_EQ(report.outcome, CatalogueOutcome::Failed);
        EXPECT_EQ(report.reason.rfind(c.reason, 0), 0u) << report.reason;
        EXPECT_TRUE(ReadFile(c.target.path) == "old catalogue\n");  // not 64 MiB of zeros
        EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    }
}

// Without a setting each kind has its own cap, far below an asteroid catalogue's for a comet
// file; a lower setting lowers every cap.
TEST_F(BoundedOutput, EachKindHasItsOwnCap) {
    const std::uint64_t unset = UpdateOptions{}.maxCatalogueBytes;
    struct CapCase {
        catalog::Kind kind;
        std::uint64_t setting, cap;
    };
    const CapCase caps[] = {
        {catalog::Kind::Comet, unset, 16u << 20},
        {catalog::Kind::Satellite, unset, 64u << 20},
        {catalog::Kind::Asteroid, unset, 1u << 30},
        {catalog::Kind::Asteroid, 5u << 20, 5u << 20},
    };
    for (const CapCase& c : caps)
        EXPECT_EQ(CatalogueCap(c.kind, c.setting), c.cap) << catalog::Info(c.kind).name;

    // A comet source of 17 MiB stops at 16 MiB, though the asteroid cap would take it.
    WriteFile(http_->folder() / "large", std::string(17u << 20, 'x'));
    http_->setRoutes(R"({"/comet.cat": {"file": "large"}})");
    const Target comets = target(catalog::Kind::Comet, "comet.cat", Packing::Plain, "/comet.cat");
    WriteFile(comets.path, "old catalogue\n");
    UpdateOptions o = options(unset);
    o.validate = nullptr;
    const UpdateReport report = UpdateCatalogue(comets, o);
    EXPECT_EQ(report.reason, "the file grows past the 16777216 bytes allowed");
    EXPECT_EQ(ReadFile(comets.path), "old catalogue\n");
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
}

// A login page or an error text fails the check at its first line: the transfer ends there
// instead of writing the rest.
TEST_F(BoundedOutput, ARefusedBodyEndsTheTransferEarly) {
    std::string page;
    while (page.size() < (64u << 20))
        page += "<html><body>Please log in to continue</body></html>\n";
    WriteFile(http_->folder() / "page", page);
    http_->setRoutes(R"({"/comet.cat": {"file": "page"}})");
    const Target comets = target(catalog::Kind::Comet, "comet.cat", Packing::Plain, "/comet.cat");
    WriteFile(comets.path, "old catalogue\n");

    UpdateOptions o = options(unpack::kDefaultMaxBytes);
    std::uint64_t received = 0;
    o.progress = [&](std::uint64_t now, std::uint64_t) { received = std::max(received, now); };
    const UpdateReport report = UpdateCatalogue(comets, o);
    EXPECT_EQ(report.outcome, CatalogueOutcome::Failed);
    EXPECT_NE(report.reason.find("(the download was stopped there)"), std::string::npos) << report.reason;
    EXPECT_NE(report.reason.find("line 1"), std::string::npos) << report.reason;
    // The staging file gathers 1 MiB and the check holds at most a few pieces: far from the end.
    EXPECT_LT(received, 24u << 20);
    EXPECT_EQ(ReadFile(comets.path), "old catalogue\n");
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
}

}  // namespace bounded_output_test
}  // namespace orbitrove::update::testing
