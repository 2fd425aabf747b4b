// A scheduled run keeps what it printed in last-run.log, which --status shows, so that a
// failure nobody saw is found; a run from a terminal leaves the log alone.
#include <sys/stat.h>

#include "UpdaterFixture.h"
#include "update/cli/LastRunLog.h"

namespace orbitrove::update::testing {
namespace last_run_log_test {

class LastRunLog : public UpdaterFixture {
protected:
    void SetUp() override {
        UpdaterFixture::SetUp();
        setMinimumInterval(0);
        setSource(catalog::Kind::Comet, https_->url("/c"));
    }
    void serve(const std::string& route) { https_->setRoutes("{\"/c\": {" + route + "}}"); }

    RunResult runWith(std::vector<std::string> args) {
        args.insert(args.end(), {"--ca-file", certificates_.caFile.string()});
        cli::RunServices services;
        services.random = [](std::chrono::seconds) { return std::chrono::seconds(0); };
        services.sleep = [](std::chrono::seconds) {};
        std::string error;
        std::ostringstream out, err;
        RunResult result;
        result.status = cli::Run(*cli::ParseOptions(args, error), {store_.locations(), {}}, out, err, false, services);
        result.out = out.str();
        result.err = err.str();
        return result;
    }
    stdfs::path logFile() { return store_.locations().currentUser.parent_path() / "last-run.log"; }
};

TEST_F(LastRunLog, ATimerRunKeepsItsOutcomeAndStatusShowsIt) {
    serve("\"status\": 500");
    EXPECT_EQ(runWith({"comet", "--from-timer", "--quiet"}).status, 1);
    const std::string failed = orbitrove::testing::ReadFile(logFile());
    EXPECT_EQ(failed.rfind("Scheduled run of ", 0), 0u) << failed;
    EXPECT_NE(failed.find("exit status 1, a catalogue failed or was held back\n"), std::string::npos) << failed;
    EXPECT_NE(failed.find("HTTP 500"), std::string::npos) << failed;

    const RunResult status = runWith({"--status"});
    EXPECT_NE(status.out.find("Last scheduled run:\n  Scheduled run of "), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("HTTP 500"), std::string::npos) << status.out;

    // The next scheduled run replaces it (forced past the hold the 500 set); a run from a
    // terminal leaves it as it is.
    serve("\"body\": \"" + JsonText(Comets(1)) + "\"");
    EXPECT_EQ(runWith({"comet", "--from-timer", "--quiet", "--force"}).status, 0);
    const std::string current = orbitrove::testing::ReadFile(logFile());
    EXPECT_NE(current.find("exit status 0, every catalogue is current\n"), std::string::npos) << current;
    EXPECT_EQ(current.find("HTTP 500"), std::string::npos) << current;
    serve("\"status\": 503");
    EXPECT_EQ(runWith({"comet", "--force"}).status, 1);
    EXPECT_EQ(orbitrove::testing::ReadFile(logFile()), current);
    EXPECT_TRUE(strayFiles().empty());
}

// Only a regular file is read: a FIFO at the log's name would hold --status up until a writer
// came, a link could show any file.
TEST_F(LastRunLog, StatusReadsTheLogOnlyAsARegularFile) {
    stdfs::create_directories(logFile().parent_path());
    ASSERT_EQ(::mkfifo(logFile().c_str(), 0600), 0);
    RunResult status = runWith({"--status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out.find("Last scheduled run:"), std::string::npos) << status.out;

    stdfs::remove(logFile());
    WriteFile(store_.dir() / "elsewhere", "Scheduled run of someone else's file\n");
    stdfs::create_symlink(store_.dir() / "elsewhere", logFile());
    status = runWith({"--status"});
    EXPECT_EQ(status.out.find("someone else"), std::string::npos) << status.out;
}

TEST(LastRunText, ShowsTheLogIndentedAndSafeToPrint) {
    EXPECT_EQ(cli::LastRunText(std::nullopt), "");
    EXPECT_EQ(cli::LastRunText(std::string("Scheduled run of X\nbad \x1b[2J line\n")),
              "Last scheduled run:\n  Scheduled run of X\n  bad \\x1B[2J line\n");
}

}  // namespace last_run_log_test
}  // namespace orbitrove::update::testing
