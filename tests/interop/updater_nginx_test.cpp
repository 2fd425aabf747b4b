// orbitrove-update against Debian's nginx over HTTPS with a throwaway CA: a real-size file,
// then a 304 for the same file, and a .gz source unpacked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "FileContents.h"
#include "NginxServer.h"
#include "TempStore.h"
#include "TestCertificates.h"
#include "update/SampleCatalogues.h"
#include "catalog/Catalogues.h"
#include "settings/AppSettings.h"
#include "update/cli/Options.h"
#include "update/cli/Run.h"

namespace orbitrove::update {
namespace updater_nginx_test {

namespace stdfs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

// Each test gets its own fixture object, and the served folder, the download folder and nginx's
// working folder all sit under its store's directory, so the two tests share no files.
class UpdaterAgainstNginx : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp here, so no folder or certificate is made and the test
        // body doesn't run.
        if (!testing::NginxServer::installed())
            GTEST_SKIP() << "nginx is not installed (scripts/setup.sh installs it)";
        downloads_ = store_.dir() / "downloads";
        served_ = store_.dir() / "www";
        stdfs::create_directories(downloads_);
        stdfs::create_directories(served_);
        certificates_ = testing::MakeTestCertificates(store_.dir());
        // run() hands the updater this same store's locations, so this is the setting that sends
        // its downloads to the folder the tests read back.
        store_.setString(settings::keys::kPath, settings::values::kSetPath, downloads_.string());
    }
    // Runs the updater inside the test process. The exit status is left in status_, and the
    // returned text is standard output followed by standard error, so a failed check can print
    // both.
    std::string run(std::vector<std::string> args) {
        args.insert(args.end(), {"--json", "--ca-file", certificates_.caFile.string()});
        std::string error;
        const auto options = cli::ParseOptions(args, error);
        std::ostringstream out, err;
        status_ = cli::Run(*options, {store_.locations(), {}}, out, err, false);
        return out.str() + err.str();
    }
    testing::TempStore store_;
    testing::TestCertificates certificates_;
    stdfs::path downloads_, served_;
    // Starts as neither success nor a real result, so a check made before run() cannot pass as 0.
    int status_ = -1;
};

// 40 MiB of element sets: big enough for many TLS records and transfer blocks.
std::string RealSizeCatalogue() { return samples::ElementSets(40u << 20); }

TEST_F(UpdaterAgainstNginx, RealSizeFileThenNotModified) {
    const std::string catalogue = RealSizeCatalogue();
    WriteFile(served_ / "visual.tle", catalogue);
    testing::NginxServer nginx(served_, store_.dir() / "nginx", certificates_);
    store_.setString(std::string(catalog::Info(catalog::Kind::Satellite).sourceKey), "current",
                     nginx.url("/visual.tle"));
    // The second run asks again at once, for the 304.
    store_.setDword("Software\\Vantrell\\Orbitrove\\Updater", "MinimumIntervalMinutes", 0);

    const std::string first = run({"satellite"});
    ASSERT_EQ(status_, 0) << first;
    // The expected count is taken from the string itself, not from the 41943040 (40 << 20) asked
    // of the generator.
    EXPECT_NE(first.find("\"outcome\":\"updated\",\"bytes\":" + std::to_string(catalogue.size())), std::string::npos)
        << first;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both huge strings on a mismatch.
    // The file served as visual.tle is stored as satellite.tle.
    EXPECT_TRUE(ReadFile(downloads_ / "satellite.tle") == catalogue);

    const std::string second = run({"satellite"});
    EXPECT_EQ(status_, 0) << second;
    EXPECT_NE(second.find("\"outcome\":\"not modified\""), std::string::npos) << second;
    // The server's own log shows that the second run really sent a request and got 304, which the
    // updater's output alone would not prove.
    const std::string log = ReadFile(store_.dir() / "nginx" / "logs" / "access.log");
    EXPECT_NE(log.find("\"GET /visual.tle HTTP/1.1\" 304"), std::string::npos) << log;
}

TEST_F(UpdaterAgainstNginx, GzipSourceUnpacked) {
    WriteFile(served_ / "MPCORB.DAT", samples::Asteroids(catalog::AsteroidForm::Mpcorb, 40000));
    // -k keeps the plain file beside the .gz, as the last check compares against it.
    ASSERT_EQ(std::system(("gzip -k '" + (served_ / "MPCORB.DAT").string() + "'").c_str()), 0);
    testing::NginxServer nginx(served_, store_.dir() / "nginx", certificates_);
    store_.setString(settings::keys::kAst, settings::values::kAsteroidType, "MPCORB.DAT");
    // The value name is the asteroid type chosen on the line before; only the URL ends in .gz.
    store_.setString(std::string(catalog::kAsteroidUrlKey), "MPCORB.DAT", nginx.url("/MPCORB.DAT.gz"));

    const std::string output = run({"asteroid"});
    ASSERT_EQ(status_, 0) << output;
    EXPECT_TRUE(ReadFile(downloads_ / "MPCORB.DAT") == ReadFile(served_ / "MPCORB.DAT"));
}

}  // namespace updater_nginx_test
}  // namespace orbitrove::update
