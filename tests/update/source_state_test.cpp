// What the updater remembers between runs: validators that turn an unchanged catalogue into
// a 304, and a permanent move asked for directly next time.
#include "UpdaterFixture.h"

#include <sys/stat.h>

namespace orbitrove::update::testing {
namespace source_state_test {

// This file's runs of the updater, as a suite of their own.
using SourceStateRun = UpdaterFixture;

// The tests read the saved values raw under this key, so they pin the stored names ("etag",
// "movedTo" and the others) as well as the behaviour. Renaming one would also lose what earlier
// runs had saved.
constexpr const char* kStateKey = "Software\\Vantrell\\Orbitrove\\Updater\\comet";
constexpr const char* kLastModified = "Tue, 15 Dec 2026 06:00:00 GMT";
const std::string kComets = Comets(1);
// The same catalogue escaped for a route script: the server is scripted with this form, while
// files on disk are compared with the plain kComets.
const std::string kCometsJson = JsonText(kComets);

// The whole timespec is returned, not just the seconds: two runs can fall within one second, and
// then only the nanoseconds would show that the file had been written again.
struct timespec ModificationTime(const stdfs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mtim;
}

TEST_F(SourceStateRun, UnchangedSourceCostsA304AndLeavesTheFileAlone) {
    // In this raw string the \" belongs to the JSON, so the server sends the tag with its quotes:
    // four characters, "v1", which must be stored and sent back unchanged.
    https_->setRoutes(R"({"/c": {"body": ")" + kCometsJson + R"(", "etag": "\"v1\"", "last_modified": ")" +
                      std::string(kLastModified) + "\"}}");
    setSource(catalog::Kind::Comet, https_->url("/c"));
    // Zero, because the second run comes moments after the first and must still reach the server.
    setMinimumInterval(0);
    ASSERT_EQ(run({"comet"}).status, 0);
    EXPECT_EQ(store_.string(kStateKey, "etag"), "\"v1\"");
    EXPECT_EQ(store_.string(kStateKey, "lastModified"), kLastModified);
    EXPECT_EQ(store_.string(kStateKey, "bytes"), std::to_string(kComets.size()));
    EXPECT_EQ(store_.string(kStateKey, "records"), "1");
    EXPECT_EQ(store_.string(kStateKey, "unit"), "comets");
    // Taken between the two runs, so that it is the first run's write that the second must leave
    // alone.
    const auto stamp = ModificationTime(downloads_ / "comet.cat");

    const RunResult second = run({"comet", "--json"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("\"outcome\":\"not modified\""), std::string::npos) << second.out;
    const auto requests = https_->requests();
    ASSERT_EQ(requests.size(), 2u);
    // A recorded request is JSON text with header names in lower case, so the quotes of the tag
    // appear escaped here too.
    EXPECT_NE(requests[1].find(R"("if-none-match": "\"v1\"")"), std::string::npos) << requests[1];
    EXPECT_NE(requests[1].find(std::string("\"if-modified-since\": \"") + kLastModified), std::string::npos);
    const auto after = ModificationTime(downloads_ / "comet.cat");
    EXPECT_EQ(after.tv_sec, stamp.tv_sec);
    EXPECT_EQ(after.tv_nsec, stamp.tv_nsec);
    EXPECT_EQ(store_.string(kStateKey, "outcome"), "not modified");

    // --force asks without validators and takes the whole file again.
    EXPECT_NE(run({"comet", "--force", "--json"}).out.find("\"outcome\":\"updated\""), std::string::npos);
    // Index 2 is the third run's request: each run so far cost exactly one.
    EXPECT_EQ(https_->requests()[2].find("if-none-match"), std::string::npos);
}

// A validator goes back to the server in the next request: one with a line break or another
// control byte inside would add a header line of the server's choosing, so it is not stored.
TEST_F(SourceStateRun, OnlyCleanValidatorsAreStored) {
    // The refused rows spoil both fields at once, with CR and LF, a bare CR, \x01 and DEL (\x7f).
    // The last row is the control: without it, a store that dropped every validator would pass.
    const struct {
        std::string etag, lastModified;
        bool kept;
    } cases[] = {
        {"\"v1\"\r\nX-Injected: yes", std::string(kLastModified) + "\rX-Injected: yes", false},
        {"\"v\x01\"", "Tue, 15 Dec \x7f 2026", false},
        {"\"v1\"", kLastModified, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.etag);
        SourceState state;
        state.etag = c.etag;
        state.lastModified = c.lastModified;
        SaveSourceState(store_.locations(), "comet", state);
        const SourceState stored = LoadSourceState(store_.locations(), "comet");
        EXPECT_EQ(stored.etag, c.kept ? c.etag : "");
        EXPECT_EQ(stored.lastModified, c.kept ? c.lastModified : "");
    }
}

// The state still holds the tag after the file is deleted. Sending it would bring a 304 without a
// body and leave no catalogue at all, so the run must look at the disk before it asks
// conditionally.
TEST_F(SourceStateRun, NoValidatorsSentWhenTheFileIsGone) {
    https_->setRoutes(R"({"/c": {"body": ")" + kCometsJson + R"(", "etag": "\"v1\""}})");
    setSource(catalog::Kind::Comet, https_->url("/c"));
    setMinimumInterval(0);
    ASSERT_EQ(run({"comet"}).status, 0);
    stdfs::remove(downloads_ / "comet.cat");
    ASSERT_EQ(run({"comet"}).status, 0);
    EXPECT_EQ(https_->requests()[1].find("if-none-match"), std::string::npos);
    EXPECT_EQ(ReadFile(downloads_ / "comet.cat"), kComets);
}

TEST_F(SourceStateRun, PermanentRedirectIsRememberedAndTheSettingKept) {
    https_->setRoutes(R"({"/old": {"status": 301, "location": ")" + https_->url("/new") +
                      R"("}, "/new": {"body": ")" + kCometsJson + R"("}})");
    setSource(catalog::Kind::Comet, https_->url("/old"));
    setMinimumInterval(0);
    const RunResult first = run({"comet"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("moved permanently to " + https_->url("/new")), std::string::npos) << first.out;

    ASSERT_EQ(run({"comet"}).status, 0);
    const auto requests = https_->requests();
    // The first run costs two requests, /old and then /new, and the second only one, straight to
    // /new. A forgotten move would make four.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[2].find("\"path\": \"/new\""), std::string::npos) << requests[2];
    // The user's setting is never rewritten: the move lives only in the updater's state, beside
    // the address it belongs to.
    EXPECT_EQ(store_.string(settings::keys::kCometUrl, "current"), https_->url("/old"));
    EXPECT_EQ(store_.string(kStateKey, "movedTo"), https_->url("/new"));

    // A new setting starts afresh: the old address's move no longer applies.
    https_->setRoutes(R"({"/other": {"body": ")" + JsonText(Comets(2)) + R"("}})");
    // The new script has no /new route, so a run that still followed the remembered move would
    // fail. Two comets instead of one show that the file really came from /other.
    setSource(catalog::Kind::Comet, https_->url("/other"));
    ASSERT_EQ(run({"comet"}).status, 0);
    EXPECT_EQ(ReadFile(downloads_ / "comet.cat"), Comets(2));
}

// The counterpart of the 301 case: the run follows the 302 and succeeds, but the next one must
// start from /old again, so nothing may be stored as movedTo.
TEST_F(SourceStateRun, TemporaryRedirectIsNotRemembered) {
    https_->setRoutes(R"({"/old": {"status": 302, "location": ")" + https_->url("/new") +
                      R"("}, "/new": {"body": ")" + kCometsJson + R"("}})");
    setSource(catalog::Kind::Comet, https_->url("/old"));
    ASSERT_EQ(run({"comet"}).status, 0);
    EXPECT_EQ(store_.string(kStateKey, "movedTo"), "");
}

}  // namespace source_state_test
}  // namespace orbitrove::update::testing
