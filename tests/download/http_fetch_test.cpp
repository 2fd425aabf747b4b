/*
 * Runs catalogue downloads end to end against a scripted local HTTP server and checks what the
 * user sees and what stays on disk. The tests share one fixture that owns a temporary store,
 * recorders for dialogs, log and transfer events, and a client wired to them. A test arranges
 * files, settings and server replies, calls GetHTTP directly or through CheckUrlAndFetch, then
 * compares the recorders and the download directory with what it expects. The central rule is that
 * a body goes to "tmp" first and replaces the old catalogue by a rename, so a failed fetch leaves
 * the old file readable. Tests that loop over cases reuse the recorders and must reset them before
 * fetching.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "FileContents.h"
#include "RecordingDialogs.h"
#include "RecordingTransferEvents.h"
#include "SmallTmpfs.h"
#include "SocketResets.h"
#include "ScriptedHttpServer.h"
#include "TempStore.h"
#include "download/HttpFetch.h"
#include "download/net/HttpClient.h"
#include "ports/Pump.h"
#include "ports/StatusLog.h"
#include "settings/AppSettings.h"

namespace http_fetch_test {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using orbitrove::download::BuiltinSettings;
using orbitrove::download::CheckUrlAndFetch;
using orbitrove::download::GetHTTP;
using orbitrove::download::HttpFetchContext;
using orbitrove::download::kFloppyQuestion;
using orbitrove::download::kFtpNotSupported;
using orbitrove::download::kHostCannotBeReached;
using orbitrove::download::kIncorrectProtocol;
using orbitrove::download::kPleaseSetUrl;
using orbitrove::download::kUrlWrong;
using orbitrove::download::net::HttpClient;
using orbitrove::ports::DialogButtons;
using orbitrove::ports::DialogKind;
using orbitrove::ports::DialogResult;
using orbitrove::testing::ChunkedResponse;
using orbitrove::testing::HttpAction;
using orbitrove::testing::HttpReply;
using orbitrove::testing::HttpResponse;
using orbitrove::testing::ReadFile;
using orbitrove::testing::ResetAlwaysSeenAsReset;
using orbitrove::testing::SampleBody;
using orbitrove::testing::ScriptedHttpServer;
using orbitrove::testing::WriteFile;

class HttpFetchTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the settings changed here reach the
    // client through setTimeouts, while the floppy root is picked up through builtins. The two
    // catalogue files get known old contents so that a test can tell an untouched file from a
    // replaced one.
    HttpFetchTest() {
        stdfs::create_directories(download);
        builtins.floppyRoot = (store.dir() / "floppy").string();
        stdfs::create_directories(builtins.floppyRoot);
        builtins.timeouts = {5000ms, 5000ms, 20ms};
        client.setTimeouts(builtins.timeouts);
        WriteFile(download / "comet.cat", "old comets");
        WriteFile(download / "satellite.tle", "old elements");
    }

    // The result of KindNamed is dereferenced without a check, so kind must be a name it knows;
    // the tests here pass "comet" and "satellite".
    void fetch(const std::string& url, const std::string& kind) {
        GetHTTP(url, *orbitrove::catalog::KindNamed(kind), context);
    }
    std::vector<orbitrove::testing::ShownDialog>& shown() { return dialogs.shown; }

    // Declaration order matters from here down: download is derived from store, client is built
    // from pump, events and builtins, and context from nearly all of them. Moving a member above
    // one it uses would read an object that is not yet constructed.
    orbitrove::testing::TempStore store;
    stdfs::path download = store.dir() / "download";
    BuiltinSettings builtins;
    orbitrove::testing::RecordingDialogs dialogs;
    orbitrove::ports::StatusLogText log;
    orbitrove::testing::RecordingTransferEvents events;
    orbitrove::ports::NoPump pump;
    HttpClient client{pump, events, builtins.timeouts, builtins.httpBodyLimit};
    HttpFetchContext context{download.string(), dialogs, log, client, builtins};
};

// The same body is sent once with a declared length and once chunked, and both must give the same
// file, log line and final count, so the framing must not leak into the stored bytes.
TEST_F(HttpFetchTest, StoresTheBodyAndReportsItsSize) {
    const std::string body = SampleBody(12345);
    struct Case {
        const char* name;
        std::string reply;
    };
    for (const Case& c : {Case{"content-length", HttpResponse(200, "OK", body)},
                          Case{"chunked", ChunkedResponse(200, "OK", body, 123)}}) {
        SCOPED_TRACE(c.name);
        // A stale scratch file must neither block the fetch nor leave its text in the new
        // catalogue.
        WriteFile(download / "tmp", "left over from an earlier run");
        log.setText("");
        events.events.clear();
        ScriptedHttpServer server({HttpReply::raw(c.reply)});
        fetch(server.url("/comet.cat"), "comet");
        EXPECT_EQ(ReadFile(download / "comet.cat"), body);
        EXPECT_FALSE(stdfs::exists(download / "tmp"));
        EXPECT_EQ(log.text(), "\r\n12345 bytes downloaded (comet.cat)");
        EXPECT_TRUE(shown().empty());
        // One "end" per transfer is required even on success; a second one would mean that the
        // progress display was closed twice.
        EXPECT_EQ(std::count(events.events.begin(), events.events.end(), "end"), 1);
        EXPECT_EQ(events.lastCount, 12345);
    }
}

// Zero bytes with status 200 count as a successful download, not as a failure: "old comets" is
// replaced by an empty file. The URL path is just "/", which also shows that the file name comes
// from the kind and not from the URL.
TEST_F(HttpFetchTest, EmptyBodyEmptiesTheCatalogue) {
    ScriptedHttpServer server({HttpReply::raw(HttpResponse(200, "OK", ""))});
    fetch(server.url("/"), "comet");
    EXPECT_EQ(log.text(), "\r\n0 bytes downloaded (comet.cat)");
    EXPECT_TRUE(stdfs::exists(download / "comet.cat"));
    EXPECT_EQ(ReadFile(download / "comet.cat"), "");
}

struct FailureCase {
    const char* name;
    std::string kind;
    std::vector<HttpReply> replies;
    std::string url;  // "" for the server's URL
    DialogKind box;
    std::string text;
    std::string logLine;  // "" for none
    // Marks a case whose outcome may differ by system, because a reset can also surface as an
    // ordinary end of stream. The default lets the other cases leave it out.
    bool resetByThePeer = false;
};

// Two families are told apart. A bad answer or a malformed URL gives a plain box with kUrlWrong
// and no log line; a host that cannot be talked to gives an error box with kHostCannotBeReached
// and an "aborted" line naming the kind.
TEST_F(HttpFetchTest, NetworkFailuresLeaveTheCatalogueAndReportTheirFamily) {
    // The shorter idle limit lets the silent server case end soon. The client has to be told
    // again, since it was given its timeouts earlier.
    builtins.timeouts.idle = 300ms;
    client.setTimeouts(builtins.timeouts);
    const std::string refused = "http://127.0.0.1:" + std::to_string(orbitrove::testing::UnusedLoopbackPort()) + "/x";
    // Redirects are not followed: a 301 fails, and so does a 200 that carries a Location header.
    // In the short body case 9 of 100 declared bytes arrive, which must count as a failure and not
    // as a small catalogue. The ".invalid" domain is reserved, so that name is not expected to
    // resolve.
    const std::vector<FailureCase> cases = {
        {"404 with an error page", "comet", {HttpReply::raw(HttpResponse(404, "Not Found", SampleBody(9000)))}, "",
         DialogKind::Plain, kUrlWrong, ""},
        {"301", "comet", {HttpReply::raw(HttpResponse(301, "Moved", "", {"Location: http://example.org/"}))}, "",
         DialogKind::Plain, kUrlWrong, ""},
        {"200 with Location", "satellite", {HttpReply::raw(HttpResponse(200, "OK", "x", {"Location: /y"}))}, "",
         DialogKind::Plain, kUrlWrong, ""},
        {"close before the declared length", "comet",
         {HttpReply::raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part")}, "", DialogKind::Plain, kUrlWrong, ""},
        {"control character", "comet", {}, "http://127.0.0.1/comet.cat\r\nX: y", DialogKind::Plain, kUrlWrong, ""},
        {"never answers", "comet", {HttpReply::silent()}, "", DialogKind::Error, kHostCannotBeReached,
         "Transfer of comet data aborted"},
        {"reset before the reply", "satellite", {HttpReply{HttpAction::reset()}}, "", DialogKind::Error,
         kHostCannotBeReached, "Transfer of satellite data aborted", true},
        {"refused", "comet", {}, refused, DialogKind::Error, kHostCannotBeReached, "Transfer of comet data aborted"},
        {"unresolvable", "satellite", {}, "http://orbitrove-test.invalid/sat.tle", DialogKind::Error,
         kHostCannotBeReached, "Transfer of satellite data aborted"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        log.setText("start");
        events.events.clear();
        // The failure line comes after the box has been closed.
        std::string logWhileShown;
        // The callback writes to a string local to this pass, so it has to be installed anew in
        // each pass before the fetch.
        dialogs.onShow = [&](const auto&) { logWhileShown = log.text(); };
        // Cases with their own URL pass no replies or simply do not contact this server; it is
        // still built so that the loop body stays the same.
        ScriptedHttpServer server(c.replies);
        fetch(c.url.empty() ? server.url("/cat") : c.url, c.kind);
        // Stops the test here if no box was shown, because the lines below index the first entry.
        ASSERT_EQ(shown().size(), 1u);
        // Where a reset may arrive as the end of the stream, it is reported as a server's fault.
        const bool seenAsEnd = c.resetByThePeer && !ResetAlwaysSeenAsReset() && shown()[0].kind == DialogKind::Plain;
        EXPECT_EQ(shown()[0].kind, seenAsEnd ? DialogKind::Plain : c.box);
        EXPECT_EQ(shown()[0].text, seenAsEnd ? kUrlWrong : c.text);
        EXPECT_EQ(logWhileShown, "start");
        // The condition groups as (empty or seenAsEnd) ? "start" : the longer text. A reset taken
        // for an end of stream therefore expects no "aborted" line, as with the other server
        // faults.
        EXPECT_EQ(log.text(), c.logLine.empty() || seenAsEnd ? "start" : "start\r\n" + c.logLine);
        // Both catalogues are checked whichever kind was fetched, so a failure that touched the
        // other kind's file would show up too.
        EXPECT_EQ(ReadFile(download / "comet.cat"), "old comets");
        EXPECT_EQ(ReadFile(download / "satellite.tle"), "old elements");
        EXPECT_FALSE(stdfs::exists(download / "tmp"));
    }
}

// The body of an error reply is still read to its end with progress reported. The event list is
// copied at the moment the box opens, which proves that the transfer had finished by then.
TEST_F(HttpFetchTest, ErrorPageRunsTheProgressBeforeTheMessage) {
    const std::string page = SampleBody(20000);
    ScriptedHttpServer server({HttpReply::raw(HttpResponse(404, "Not Found", page))});
    std::vector<std::string> eventsWhileShown;
    dialogs.onShow = [&](const auto&) { eventsWhileShown = events.events; };
    fetch(server.url("/missing.cat"), "comet");
    // At least "begin", one "work" and "end" are needed; with fewer, the index size() - 2 below
    // could wrap around.
    ASSERT_GE(eventsWhileShown.size(), 3u);
    EXPECT_EQ(eventsWhileShown.front(), "begin 20000");
    EXPECT_EQ(eventsWhileShown[eventsWhileShown.size() - 2], "work 20000");
    EXPECT_EQ(eventsWhileShown.back(), "end");
}

// Here the server answers correctly and the local file system is what fails. The user gets the
// same plain kUrlWrong box as for a bad reply, and the log stays as it was.
TEST_F(HttpFetchTest, LocalFileFailuresKeepTheOldCatalogue) {
    struct Case {
        const char* name;
        std::function<bool()> arrange;  // false: this system cannot arrange the case
        bool tmpStays;  // "tmp" is not ours to remove
    };
    const std::vector<Case> cases = {
        {"rename over a non-empty directory",
         [&] {
             // The old file has to go first, since a directory cannot be created under a name that
             // a file holds. A rename cannot replace a directory that has contents, so the fetch
             // fails at its last step, after "tmp" was written, and "tmp" must then be removed.
             stdfs::remove(download / "comet.cat");
             stdfs::create_directories(download / "comet.cat" / "keep");
             WriteFile(download / "comet.cat" / "keep" / "old", "old comets");
             return true;
         },
         false},
        {"scratch cannot be created",
         [&] { return stdfs::create_directories(download / "tmp" / "inside"); }, true},
        {"scratch name is a link",
         [&] {
             std::error_code error;
             // If the fetch wrote through this link, the server's bytes would land in "victim",
             // outside the download directory.
             stdfs::create_symlink(store.dir() / "victim", download / "tmp", error);
             // Wine makes no symbolic links; every other failure is the test's own.
             if (error && error != std::errc::function_not_supported)
                 throw stdfs::filesystem_error("cannot make the link", error);
             return !error;
         },
         true},
    };
    // Written after the table is built but before any arrange function runs, so the link has a
    // real target.
    WriteFile(store.dir() / "victim", "not the server's");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left behind. remove_all deletes a link itself and not its
        // target, so "victim" survives from case to case.
        stdfs::remove_all(download);
        stdfs::create_directories(download);
        WriteFile(download / "comet.cat", "old comets");
        if (!c.arrange())
            continue;
        dialogs.shown.clear();
        log.setText("start");
        ScriptedHttpServer server({HttpReply::raw(HttpResponse(200, "OK", SampleBody(5000)))});
        fetch(server.url("/comet.cat"), "comet");
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].kind, DialogKind::Plain);
        EXPECT_EQ(shown()[0].text, kUrlWrong);
        EXPECT_EQ(log.text(), "start");
        // In the rename case comet.cat is a directory and the old text lies inside it; in the
        // others it is still the plain file.
        const stdfs::path old = stdfs::is_directory(download / "comet.cat") ? download / "comet.cat" / "keep" / "old"
                                                                      : download / "comet.cat";
        EXPECT_EQ(ReadFile(old), "old comets");
        // symlink_status looks at the entry itself instead of following it, so a link left at
        // "tmp" is what gets counted.
        EXPECT_EQ(stdfs::exists(stdfs::symlink_status(download / "tmp")), c.tmpStays);
        EXPECT_EQ(ReadFile(store.dir() / "victim"), "not the server's");
        // Renaming a linked "tmp" into place would turn the catalogue into a link, which this
        // rules out.
        EXPECT_FALSE(stdfs::is_symlink(download / "comet.cat"));
    }
}

TEST_F(HttpFetchTest, FullDiskKeepsTheOldCatalogueAndRemovesTheScratchFile) {
    // The disk holds 64 KiB and the body is 200 KiB, so writing must fail partway, with some of
    // the body possibly in "tmp" already.
    orbitrove::testing::SmallTmpfs disk(64 * 1024);
    ORBITROVE_REQUIRE_TMPFS(disk);
    const stdfs::path full = disk.dir();
    WriteFile(full / "comet.cat", "old comets");
    // The fixture's context points at the normal download directory, so this test needs its own;
    // it shares the recorders, client and settings.
    HttpFetchContext onDisk{full.string(), dialogs, log, client, builtins};
    log.setText("start");
    ScriptedHttpServer server({HttpReply::raw(HttpResponse(200, "OK", SampleBody(200 * 1024)))});
    GetHTTP(server.url("/comet.cat"), orbitrove::catalog::Kind::Comet, onDisk);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kUrlWrong});
    EXPECT_EQ(log.text(), "start");
    EXPECT_EQ(ReadFile(full / "comet.cat"), "old comets");
    EXPECT_FALSE(stdfs::exists(full / "tmp"));
}

// While the body arrives, "tmp" already fills (nothing large waits in memory for the end) and
// the old catalogue is untouched until the rename.
TEST_F(HttpFetchTest, WritesTheBodyToTheScratchFileAsItArrives) {
    const std::string body = SampleBody(4 << 20);
    std::uintmax_t scratchBeforeTheEnd = 0;
    bool scratchAhead = false;
    bool catalogueWhole = true;
    // The pump callback is the probe: it runs while the client is transferring and looks at the
    // disk at that moment. It acts only when the latest event is a "work" one, meaning that body
    // bytes have been counted and the transfer has not ended.
    orbitrove::ports::CallbackPump watching([&] {
        if (events.events.empty() || events.events.back().rfind("work ", 0) != 0)
            return;
        std::error_code error;
        const std::uintmax_t scratch = stdfs::exists(download / "tmp") ? stdfs::file_size(download / "tmp", error) : 0;
        const auto count = static_cast<std::uintmax_t>(events.lastCount);
        // The scratch file may lag behind the reported count but must not hold more than was
        // reported.
        scratchAhead = scratchAhead || scratch > count;
        // Samples taken once the count has reached the full size are left out; otherwise a single
        // write of the whole body at the end would pass as streaming.
        if (count < body.size())
            scratchBeforeTheEnd = std::max(scratchBeforeTheEnd, scratch);
        catalogueWhole = catalogueWhole && ReadFile(download / "comet.cat") == "old comets";
    });
    // The pump is handed over at construction, so watching the transfer takes a separate client
    // and a context that uses it.
    HttpClient streaming{watching, events, builtins.timeouts, builtins.httpBodyLimit};
    HttpFetchContext streamingContext{download.string(), dialogs, log, streaming, builtins};
    ScriptedHttpServer server({HttpReply::raw(HttpResponse(200, "OK", body))});
    GetHTTP(server.url("/comet.cat"), orbitrove::catalog::Kind::Comet, streamingContext);
    // At least 2 of the 4 MiB must have been seen in "tmp" before the count was complete.
    EXPECT_GE(scratchBeforeTheEnd, body.size() / 2);
    EXPECT_FALSE(scratchAhead);
    EXPECT_TRUE(catalogueWhole);
    EXPECT_EQ(ReadFile(download / "comet.cat"), body);
    EXPECT_FALSE(stdfs::exists(download / "tmp"));
}

// The body limit still ends the fetch, also after part of the body is already in "tmp".
TEST_F(HttpFetchTest, BodyOverTheLimitKeepsTheOldCatalogue) {
    builtins.httpBodyLimit = 1 << 20;
    // The limit is passed at construction, so the fixture's client would not pick up the new
    // value.
    HttpClient limited{pump, events, builtins.timeouts, builtins.httpBodyLimit};
    HttpFetchContext limitedContext{download.string(), dialogs, log, limited, builtins};
    // 3 << 19 is 1,572,864 bytes, half as much again as the limit of 1,048,576.
    const std::string over = SampleBody(3 << 19);
    // Neither reply declares its total length: one is chunked, the other has no Content-Length and
    // ends when the connection closes. The limit can therefore be enforced only by counting bytes
    // as they arrive.
    for (const std::string& reply :
         {ChunkedResponse(200, "OK", over, 65536), std::string("HTTP/1.1 200 OK\r\n\r\n") + over}) {
        dialogs.shown.clear();
        log.setText("start");
        ScriptedHttpServer server({HttpReply::raw(reply)});
        GetHTTP(server.url("/comet.cat"), orbitrove::catalog::Kind::Comet, limitedContext);
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kUrlWrong});
        EXPECT_EQ(log.text(), "start");
        EXPECT_EQ(ReadFile(download / "comet.cat"), "old comets");
        EXPECT_FALSE(stdfs::exists(download / "tmp"));
    }
}

// The copy needs both the ticked box of the fetched kind and an OK. A ticked box of the other kind
// must not even raise the question, and Cancel drops the copy but not the download.
TEST_F(HttpFetchTest, FloppyCopyFollowsTheKindsBoxAndTheAnswer) {
    struct Case {
        const char* name;
        std::string kind;
        bool cometBox, satelliteBox;
        DialogResult answer;
        bool asked, copied;
    };
    const std::vector<Case> cases = {
        {"satellite, box ticked, OK", "satellite", false, true, DialogResult::Ok, true, true},
        {"satellite, box ticked, Cancel", "satellite", false, true, DialogResult::Cancel, true, false},
        {"comet, only the satellite box ticked", "comet", false, true, DialogResult::Ok, false, false},
        {"comet, box ticked, OK", "comet", true, false, DialogResult::Ok, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = c.kind == "comet" ? "comet.cat" : "satellite.tle";
        // Without this, the copy made by the first satellite case would still be there when the
        // Cancel case checks that none exists.
        stdfs::remove(stdfs::path(builtins.floppyRoot) / file);
        dialogs.shown.clear();
        dialogs.answers = {c.answer};
        log.setText("");
        context.cometFloppyChecked = c.cometBox;
        context.satelliteFloppyChecked = c.satelliteBox;
        std::string logWhileAsked;
        dialogs.onShow = [&](const auto&) { logWhileAsked = log.text(); };
        ScriptedHttpServer server({HttpReply::raw(HttpResponse(200, "OK", "fresh " + file))});
        fetch(server.url("/"), c.kind);
        // "fresh " is 6 bytes, so comet.cat gives 6 + 9 = 15 and satellite.tle gives 6 + 13 = 19.
        const std::string line = "\r\n" + std::to_string(6 + file.size()) + " bytes downloaded (" + file + ")";
        EXPECT_EQ(log.text(), line);
        if (c.asked) {
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_EQ(shown()[0].kind, DialogKind::Confirm);
            EXPECT_EQ(shown()[0].text, kFloppyQuestion);
            EXPECT_EQ(shown()[0].buttons, DialogButtons::OkCancel);
            // The size line is already in the log when the question appears, so the download is
            // complete before the floppy is mentioned.
            EXPECT_EQ(logWhileAsked, line);
        } else {
            EXPECT_TRUE(shown().empty());
        }
        const stdfs::path copy = stdfs::path(builtins.floppyRoot) / file;
        EXPECT_EQ(stdfs::exists(copy), c.copied);
        if (c.copied) {
            EXPECT_EQ(ReadFile(copy), "fresh " + file);
        }
    }
}

TEST_F(HttpFetchTest, FailedFloppyCopyIsNotReported) {
    // Names a directory that the test does not create. The question and the usual size line are
    // all that may appear: no error box and no extra log text.
    builtins.floppyRoot = (store.dir() / "no-floppy-here").string();
    context.satelliteFloppyChecked = true;
    ScriptedHttpServer server({HttpReply::raw(HttpResponse(200, "OK", "elements"))});
    fetch(server.url("/"), "satellite");
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kFloppyQuestion});
    EXPECT_EQ(log.text(), "\r\n8 bytes downloaded (satellite.tle)");
}

// These URLs are turned down before any transfer starts, which the empty event list confirms. A
// missing key and an empty value get the same message.
TEST_F(HttpFetchTest, UrlCheckShowsItsThreeMessages) {
    using orbitrove::settings::keys::kCometUrl;
    using orbitrove::settings::keys::kSatelliteUrl;
    using orbitrove::settings::values::kCurrentUrl;
    struct Case {
        std::string kind;
        std::optional<std::string> url;  // nothing: the key is missing
        DialogKind box;
        std::string text;
    };
    // The scheme test is strict: upper case, a leading space, "http:" without slashes and a bare
    // host name all count as the wrong protocol. FTP is recognised separately and gets an
    // information box instead of an error.
    const std::vector<Case> cases = {
        {"comet", std::nullopt, DialogKind::Error, kPleaseSetUrl},
        {"satellite", "", DialogKind::Error, kPleaseSetUrl},
        {"comet", "ftp://ftp.example.org/comets.txt", DialogKind::Information, kFtpNotSupported},
        {"comet", "https://example.org/comets.txt", DialogKind::Error, kIncorrectProtocol},
        {"comet", "HTTP://example.org/comets.txt", DialogKind::Error, kIncorrectProtocol},
        {"satellite", " http://example.org/x", DialogKind::Error, kIncorrectProtocol},
        {"satellite", "http:", DialogKind::Error, kIncorrectProtocol},
        {"comet", "example.org/comets.txt", DialogKind::Error, kIncorrectProtocol},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.url.value_or("(missing)"));
        const std::string key = c.kind == "comet" ? kCometUrl : kSatelliteUrl;
        {
            // A new store for each case keeps a URL set by an earlier one from hiding the missing
            // key. Only the settings come from it; the context is still the fixture's.
            orbitrove::testing::TempStore fresh;
            if (c.url)
                fresh.setString(key, kCurrentUrl, *c.url);
            dialogs.shown.clear();
            log.setText("");
            CheckUrlAndFetch(fresh.locations(), *orbitrove::catalog::KindNamed(c.kind), context);
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_EQ(shown()[0].kind, c.box);
            EXPECT_EQ(shown()[0].text, c.text);
            EXPECT_EQ(log.text(), "");
            EXPECT_TRUE(events.events.empty());
        }
    }
}

// The accepted path: the URL is read from the settings, fetched and stored as comet.cat although
// the address ends in comets.txt. "C/2023 A3" is 9 bytes, which gives the logged size.
TEST_F(HttpFetchTest, UrlCheckFetchesAnHttpUrl) {
    ScriptedHttpServer server({HttpReply::raw(HttpResponse(200, "OK", "C/2023 A3"))});
    store.setString(orbitrove::settings::keys::kCometUrl, orbitrove::settings::values::kCurrentUrl,
                    server.url("/comets.txt"));
    CheckUrlAndFetch(store.locations(), orbitrove::catalog::Kind::Comet, context);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(log.text(), "\r\n9 bytes downloaded (comet.cat)");
    EXPECT_EQ(ReadFile(download / "comet.cat"), "C/2023 A3");
}

}  // namespace http_fetch_test
