#pragma once
// A temporary store and download folder, an HTTPS and a plain HTTP route server with a
// throwaway CA, and orbitrove-update's run on them in this process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FileContents.h"
#include "RouteServer.h"
#include "SampleCatalogues.h"
#include "TempStore.h"
#include "TestCertificates.h"
#include "catalog/Catalogues.h"
#include "settings/AppSettings.h"
#include "update/SourceState.h"
#include "update/cli/Options.h"
#include "update/cli/Run.h"

namespace orbitrove::update::testing {

namespace stdfs = std::filesystem;
using orbitrove::testing::ReadFile;
using orbitrove::testing::WriteFile;
using namespace orbitrove::update::samples;

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class UpdaterFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        certDir_ = stdfs::temp_directory_path() / ("orbitrove-update-certs-" + std::to_string(::getpid()));
        stdfs::create_directories(certDir_);
        certificates_ = orbitrove::testing::MakeTestCertificates(certDir_);
    }
    static void TearDownTestSuite() { stdfs::remove_all(certDir_); }

    void SetUp() override {
        downloads_ = store_.dir() / "downloads";
        stdfs::create_directories(downloads_);
        store_.setString(settings::keys::kPath, settings::values::kSetPath, downloads_.string());
        https_ = std::make_unique<orbitrove::testing::RouteServer>(store_.dir() / "https", &certificates_);
        http_ = std::make_unique<orbitrove::testing::RouteServer>(store_.dir() / "http");
    }

    // MinimumIntervalMinutes: 0 lets a test run the same source again at once.
    void setMinimumInterval(std::uint32_t minutes) {
        store_.setDword(std::string(kUpdaterKey), "MinimumIntervalMinutes", minutes);
    }

    void setSource(catalog::Kind kind, const std::string& url) {
        const catalog::Catalogue& info = catalog::Info(kind);
        store_.setString(std::string(info.sourceKey), std::string(info.sourceValue), url);
    }
    void setAsteroidSource(catalog::AsteroidForm form, const std::string& url) {
        store_.setString(settings::keys::kAst, settings::values::kAsteroidType, std::string(catalog::Info(form).type));
        store_.setString(std::string(catalog::kAsteroidUrlKey), std::string(catalog::Info(form).sourceValue), url);
    }

    // Runs with the throwaway CA trusted unless the arguments name another.
    RunResult run(std::vector<std::string> args, bool trustTestCa = true) {
        if (trustTestCa) {
            args.push_back("--ca-file");
            args.push_back(certificates_.caFile.string());
        }
        RunResult result;
        std::string error;
        const auto options = cli::ParseOptions(args, error);
        if (!options) {
            result.status = cli::kUsageOrSettings;
            result.err = error;
            return result;
        }
        std::ostringstream out, err;
        result.status = cli::Run(*options, {store_.locations(), {}}, out, err, false);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    // Files in the download folder other than the catalogues themselves: leftovers.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> stray;
        for (const auto& entry : stdfs::directory_iterator(downloads_))
            if (entry.path().filename().string().front() == '.')
                stray.push_back(entry.path().filename().string());
        return stray;
    }

    orbitrove::testing::TempStore store_;
    stdfs::path downloads_;
    std::unique_ptr<orbitrove::testing::RouteServer> https_;
    std::unique_ptr<orbitrove::testing::RouteServer> http_;
    static inline stdfs::path certDir_;
    static inline orbitrove::testing::TestCertificates certificates_;
};

}  // namespace orbitrove::update::testing
