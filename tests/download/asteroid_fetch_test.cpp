// The asteroid fetch against the scripted FTP server: the three catalogue forms with their exact
// exchange and files, and every outcome's boxes, status lines and files.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <regex>

#include "FileContents.h"
#include "RecordingDialogs.h"
#include "RecordingTransferEvents.h"
#include "ScriptedFtpServer.h"
#include "SmallTmpfs.h"
#include "TempStore.h"
#include "download/AsteroidFetch.h"
#include "fs/Files.h"
#include "download/HttpFetch.h"
#include "download/net/FtpClient.h"
#include "host/SkymapHost.h"

namespace orbitrove::download {
namespace asteroid_fetch_test {

using namespace std::chrono_literals;
namespace stdfs = std::filesystem;
using ports::DialogKind;
using testing::FtpTransfer;
using testing::ReadFile;
using testing::ScriptedFtpServer;
using testing::WriteFile;

// Tests compare the whole log with this text in front, so they also notice a fetch that replaces
// the log instead of appending to it.
constexpr const char* kStart = "Current Download Directory is set to:\r\n/somewhere";
const std::string kFailed = std::string(kStart) + "\r\nTransfer of asteroid data aborted";

// A fixed seed gives the same text on each run, as the standard defines mt19937's output exactly.
// The 43 characters run from '0' to 'Z' (48 + 42 = 90), about 5.4 bits each, so deflate can save
// only about a third and the archives stay large.
std::string RandomText(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string text(size, ' ');
    for (char& c : text)
        c = static_cast<char>('0' + generator() % 43);
    return text;
}

// A deflated archive made with libzip; names may carry folders.
std::string MakeZip(const stdfs::path& scratch, const std::map<std::string, std::string>& entries) {
    int error = 0;
    zip_t* archive = zip_open(scratch.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("zip_open");
    for (const auto& [name, content] : entries) {
        // The last argument 0 leaves the buffer with the caller, and libzip does not copy it. The
        // content is read only in zip_close, so it must live until then; the loop therefore binds
        // references to the map's own strings, not copies.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
            throw std::runtime_error("zip_file_add");
    }
    // This is where the entries are compressed and the file is written, so the bytes can be read
    // back only afterwards.
    if (zip_close(archive) != 0)
        throw std::runtime_error("zip_close");
    std::string bytes = ReadFile(scratch);
    stdfs::remove(scratch);
    return bytes;
}

// The data port differs from run to run, so the PORT command cannot be part of an expected list.
// Just the first match goes: a second PORT, or one naming another address, stays and makes the
// comparison fail. Leaving the loop at once also matters because erase invalidates the iterator.
std::vector<std::string> WithoutPort(std::vector<std::string> commands) {
    for (auto it = commands.begin(); it != commands.end(); ++it)
        if (std::regex_match(*it, std::regex(R"(PORT 127,0,0,1,\d{1,3},\d{1,3})"))) {
            commands.erase(it);
            break;
        }
    return commands;
}

class AsteroidFetchTest : public ::testing::Test {
protected:
    // Both catalogue servers point at the scripted server on the loopback address, at the port it
    // was given. Tests that need another server or port change builtins before they call run().
    AsteroidFetchTest() {
        stdfs::create_directories(downloadPath);
        stdfs::create_directories(dataPath);
        stdfs::create_directories(floppyPath);
        builtins.mpcorbServer = "127.0.0.1";
        builtins.astorbServer = "127.0.0.1";
        builtins.ftpPort = server.port();
        builtins.anonymousPassword = "me@example.org";
        builtins.floppyRoot = floppyPath.string();
        builtins.timeouts = {5s, 5s, 20ms};
        log.setText(kStart);
    }

    // Runs one fetch with the fixture's shared client, log and dialogs. The directory callback
    // stands in for the registry lookup: when the directory is to be missing, it shows the host's
    // box and leaves dir untouched. The disconnect lets the next run start with a new session; an
    // exception from the fetch skips it, so a test that expects one must disconnect by itself.
    void run(const std::string& type, bool floppy = false) {
        AsteroidFetchContext context{downloadPath.string(), type, dialogs, log, client, builtins, ftpFileSize, floppy, {}};
        context.hostDataDirectory = [this](std::string& dir, const std::string&, ports::Dialogs& shown) {
            if (dataDirectoryMissing)
                shown.show(DialogKind::Information, host::kDataDirectoryMissing);
            else
                dir = dataPath.string();
        };
        RunAsteroidFetch(context);
        client.disconnect();  // the command's end
    }

    std::vector<std::string> commands() { return WithoutPort(server.commands()); }

    // The order of these members matters: the paths at the end are built from store.dir(), and
    // client is built from pump and events, so store, pump and events have to be declared before
    // their users.
    testing::TempStore store;
    ScriptedFtpServer server;
    testing::RecordingDialogs dialogs;
    ports::StatusLogText log;
    testing::RecordingTransferEvents events;
    // Looked up at each pump, not when the client is built, so a test can install its hook later.
    // Left empty, pumping does nothing.
    std::function<void()> onPump;
    ports::CallbackPump pump{[this] {
        if (onPump)
            onPump();
    }};
    BuiltinSettings builtins;
    net::FtpClient client{pump, events};
    // A start value that no test expects, so a fetch that failed to store the announced size would
    // show.
    std::int32_t ftpFileSize = -7;
    bool dataDirectoryMissing = false;
    stdfs::path downloadPath = store.dir() / "download";
    stdfs::path dataPath = store.dir() / "skymap" / "Data";
    stdfs::path floppyPath = store.dir() / "floppy";
};

// Runs each form twice, with and without an answer to SIZE, and checks the commands sent, the
// files left behind, the stored size and the log.
TEST_F(AsteroidFetchTest, TheThreeForms) {
    struct Case {
        std::string type;
        std::string directory, remote;
        stdfs::path archive;                       // the local file as written
        stdfs::path catalogue;                     // where the catalogue ends up
        bool zipped;
    };
    // SkyMap.cat stays in the download directory, while the other two go to the host's data
    // directory. Local names can differ from remote ones: SkyMap.ZIP is saved as SkyMap.zip, and
    // astorb.dat first arrives as ASTORB.tmp.
    const std::vector<Case> cases = {
        {"SkyMap.cat", "pub/MPCORB/", "SkyMap.ZIP", downloadPath / "SkyMap.zip", downloadPath / "SkyMap.cat", true},
        {"MPCORB.DAT", "pub/MPCORB/", "MPCORB.ZIP", dataPath / "MPCORB.ZIP", dataPath / "MPCORB.DAT", true},
        {"ASTORB.DAT", "pub/elgb/", "astorb.dat", dataPath / "ASTORB.tmp", dataPath / "ASTORB.DAT", false},
    };
    for (const Case& c : cases) {
        for (const bool sizeKnown : {true, false}) {
            SCOPED_TRACE(c.type + (sizeKnown ? "" : " without SIZE"));
            // A new server for each pass, so the command list below holds this run's session
            // alone.
            ScriptedFtpServer scripted;
            builtins.ftpPort = scripted.port();
            // The other server is unreachable: the row must pick its own.
            (c.type == "ASTORB.DAT" ? builtins.mpcorbServer : builtins.astorbServer) = "127.0.0.3";
            (c.type == "ASTORB.DAT" ? builtins.astorbServer : builtins.mpcorbServer) = "127.0.0.1";
            // A refused SIZE is no failure: the fetch goes on to RETR and stores 0 as the size.
            if (!sizeKnown)
                scripted.reply("SIZE", "550 Could not get file size\r\n");
            const std::string catalogue = RandomText(300000, 3);
            // The entry sits in a folder inside the archive, for instance folder/SkyMap.cat, yet
            // the catalogue is expected directly in the target directory, so the extraction has to
            // drop the folder part.
            const std::string served =
                c.zipped ? MakeZip(store.dir() / "made.zip", {{"folder/" + c.catalogue.filename().string(), catalogue}})
                         : catalogue;
            scripted.transfer({.data = served});
            // Old content in place shows that a successful fetch replaces an existing catalogue.
            WriteFile(c.catalogue, "old catalogue");
            log.setText(kStart);
            dialogs.shown.clear();

            run(c.type);

            EXPECT_EQ(WithoutPort(scripted.commands()),
                      (std::vector<std::string>{"USER anonymous", "PASS me@example.org", "TYPE I", "SYST",
                                                "CWD " + c.directory, "SIZE " + c.remote, "RETR " + c.remote}));
            EXPECT_EQ(ReadFile(c.catalogue), catalogue);
            if (c.zipped) {
                EXPECT_EQ(ReadFile(c.archive), served);  // the archive stays
            } else {
                EXPECT_FALSE(stdfs::exists(c.archive));  // the scratch file took the catalogue's name
            }
            EXPECT_TRUE(dialogs.shown.empty());
            // The stored size is what SIZE announced, while the log's count below is right even
            // when this is 0.
            EXPECT_EQ(ftpFileSize, sizeKnown ? static_cast<std::int32_t>(served.size()) : 0);
            EXPECT_EQ(log.text(), std::string(kStart) + "\r\n" + std::to_string(served.size()) +
                                      " bytes transferred (" + c.type + ")");
        }
    }
}

TEST_F(AsteroidFetchTest, ReportCountsTheBytesWrittenNotTheAnnouncedSize) {
    const std::string reported = std::string(kStart) + "\r\n70000 bytes transferred (ASTORB.DAT)";
    // The middle number is the size the fetch should store. 5000000000 does not fit in 32 bits and
    // is held at 2147483647; a reply without a number gives 0, the same as an unknown size.
    // Receiving more than announced, 70000 against 5, still counts as a success.
    const std::vector<std::tuple<std::string, std::int32_t, std::string>> cases = {
        {"213 5\r\n", 5, reported},
        // More announced than arrived: a cut transfer, however large the announcement.
        {"213 5000000000\r\n", std::numeric_limits<std::int32_t>::max(), kFailed},
        {"213 unknown\r\n", 0, reported},
    };
    const std::string data = RandomText(70000, 4);
    // Set once and served to all three runs; just the SIZE reply changes between them.
    server.transfer({.data = data});
    for (const auto& [reply, maximum, logText] : cases) {
        SCOPED_TRACE(reply);
        server.reply("SIZE", reply);
        log.setText(kStart);
        run("ASTORB.DAT");
        EXPECT_EQ(ftpFileSize, maximum);
        EXPECT_EQ(log.text(), logText);
    }
}

// A server that announced a size and sent less, then said 226: the short file is no catalogue.
TEST_F(AsteroidFetchTest, ShortFileAfterAnAnnouncedSizeIsAnAbortedTransfer) {
    const std::string catalogue = RandomText(14000, 9);
    const std::string archive = MakeZip(store.dir() / "made.zip", {{"SkyMap.cat", catalogue}});
    struct Case {
        std::string type;
        std::string served;
        stdfs::path local, catalogue;
    };
    // One form without an archive and one with, because they treat the partial file differently.
    const std::vector<Case> cases = {
        {"ASTORB.DAT", catalogue, dataPath / "ASTORB.tmp", dataPath / "ASTORB.DAT"},
        {"SkyMap.cat", archive, downloadPath / "SkyMap.zip", downloadPath / "SkyMap.cat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A third of the file: for ASTORB.DAT 14000 bytes are announced and 14000 / 3 = 4666 sent.
        const std::size_t sent = c.served.size() / 3;
        server.reply("SIZE", "213 " + std::to_string(c.served.size()) + "\r\n");
        server.transfer({.data = c.served.substr(0, sent)});
        WriteFile(c.catalogue, "old catalogue");
        log.setText(kStart);
        dialogs.shown.clear();

        run(c.type);

        // The box for an aborted download, not the one for an unreachable host: the server ended
        // the exchange normally, and just the byte count gives the cut away.
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kDownloadAborted});
        EXPECT_EQ(log.text(), kFailed);
        EXPECT_EQ(ReadFile(c.catalogue), "old catalogue");
        if (c.type == "ASTORB.DAT")
            EXPECT_FALSE(stdfs::exists(c.local));  // the scratch file goes
        else
            EXPECT_EQ(ReadFile(c.local), c.served.substr(0, sent));  // the archive stays as it arrived
    }
}

// The disk fills during the transfer: the partial scratch file goes and the error escapes to the
// default error handler; the catalogue stays.
TEST_F(AsteroidFetchTest, FullDiskRemovesThePartialScratchFile) {
    // 64 KiB hold the old catalogue but not the 400000 bytes served, so writing fails partway
    // through the transfer.
    testing::SmallTmpfs disk(64 * 1024);
    ORBITROVE_REQUIRE_TMPFS(disk);
    WriteFile(disk.dir() / "ASTORB.DAT", "old catalogue");
    server.transfer({.data = RandomText(400000, 10)});
    // Built by hand instead of through run(), whose callback would give the ordinary data
    // directory and not the small disk.
    AsteroidFetchContext context{downloadPath.string(), "ASTORB.DAT", dialogs, log, client, builtins, ftpFileSize, false, {}};
    context.hostDataDirectory = [&](std::string& dir, const std::string&, ports::Dialogs&) { dir = disk.dir().string(); };
    EXPECT_THROW(RunAsteroidFetch(context), orbitrove::fs::FileError);
    // The exception left the fetch with its session still open.
    client.disconnect();
    EXPECT_FALSE(stdfs::exists(disk.dir() / "ASTORB.tmp"));
    EXPECT_EQ(ReadFile(disk.dir() / "ASTORB.DAT"), "old catalogue");
}

// Breaks the exchange at one point per case and expects the same box and log line each time. What
// differs is the archive, which shows how far the fetch had come.
TEST_F(AsteroidFetchTest, NetworkFailuresShowTheUnreachableBox) {
    struct Case {
        const char* name;
        std::function<void(ScriptedFtpServer&)> script;
        std::string archiveAfter;  // "old" unchanged, "" emptied, else the part received
    };
    const std::string data = RandomText(400000, 5);
    // The local file is created after the SIZE exchange and before PORT. Failures up to SIZE
    // therefore leave "old" in place, a refused PORT or RETR leaves an emptied file, and later
    // failures leave the bytes received. A 426 is followed by a second reply, and here that is 425
    // and not the 226 that would complete the transfer.
    const std::vector<Case> cases = {
        {"greeting not 220", [](ScriptedFtpServer& s) { s.greeting("421 Service not available\r\n"); }, "old"},
        {"login refused", [](ScriptedFtpServer& s) { s.reply("PASS", "530 Login incorrect\r\n"); }, "old"},
        {"CWD refused", [](ScriptedFtpServer& s) { s.reply("CWD", "550 No such directory\r\n"); }, "old"},
        {"closed before the retrieval", [](ScriptedFtpServer& s) { s.reply("SIZE", ScriptedFtpServer::kHangUp); }, "old"},
        {"SIZE never answered", [](ScriptedFtpServer& s) { s.reply("SIZE", ""); }, "old"},
        {"PORT refused", [](ScriptedFtpServer& s) { s.reply("PORT", "500 Illegal PORT\r\n"); }, ""},
        {"RETR refused", [](ScriptedFtpServer& s) { s.reply("RETR", "550 No such file\r\n"); }, ""},
        {"final reply 451", [&](ScriptedFtpServer& s) { s.transfer({.data = data, .final = "451 Local error\r\n"}); }, data},
        {"426 then not 226", [&](ScriptedFtpServer& s) { s.transfer({.data = data, .final = "426 Closed\r\n425 No\r\n"}); }, data},
        {"connection lost mid-transfer",
         [&](ScriptedFtpServer& s) {
             s.transfer({.data = data, .stopAfter = 150000, .stop = FtpTransfer::Stop::CloseAll});
         },
         data.substr(0, 150000)},
    };
    // The second timeout drops from 5 s to 300 ms, so the case whose SIZE is never answered ends
    // quickly.
    builtins.timeouts = {5s, 300ms, 20ms};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer scripted;
        // A working transfer comes first, then the case's script overrides the one part that
        // should fail.
        scripted.transfer({.data = data});
        c.script(scripted);
        builtins.ftpPort = scripted.port();
        WriteFile(downloadPath / "SkyMap.zip", "old");
        WriteFile(downloadPath / "SkyMap.cat", "old catalogue");
        log.setText(kStart);
        dialogs.shown.clear();

        run("SkyMap.cat");

        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, DialogKind::Error);
        EXPECT_EQ(dialogs.shown[0].text, kHostUnreachable);
        EXPECT_EQ(log.text(), kFailed);
        EXPECT_EQ(ReadFile(downloadPath / "SkyMap.zip"), c.archiveAfter);
        EXPECT_EQ(ReadFile(downloadPath / "SkyMap.cat"), "old catalogue");
        scripted.commands();  // the connection was closed
    }
}

TEST_F(AsteroidFetchTest, ServerUnreachable) {
    builtins.mpcorbServer = "127.0.0.3";  // nothing listens there
    run("MPCORB.DAT");
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kHostUnreachable});
    EXPECT_EQ(log.text(), kFailed);
    // Without a connection the fetch never gets as far as creating the local file, so no empty
    // archive is left.
    EXPECT_FALSE(stdfs::exists(dataPath / "MPCORB.ZIP"));
}

// Just 226 completes a transfer, directly or after a 426. Other 2xx replies such as 225 and 250
// count as aborted although all the data arrived, and they bring the aborted box, not the
// unreachable one.
TEST_F(AsteroidFetchTest, FinalRepliesOtherThan226) {
    const std::string catalogue = RandomText(50000, 6);
    // Holds both catalogue names, so the same archive can serve the SkyMap.cat and MPCORB.DAT
    // rows.
    const std::string archive = MakeZip(store.dir() / "made.zip", {{"SkyMap.cat", catalogue}, {"MPCORB.DAT", catalogue}});
    struct Case {
        std::string type, final;
        stdfs::path local, catalogue;
        bool success;
    };
    const std::vector<Case> cases = {
        {"SkyMap.cat", "225 Closing data connection\r\n", downloadPath / "SkyMap.zip", downloadPath / "SkyMap.cat", false},
        {"SkyMap.cat", "250 Done\r\n", downloadPath / "SkyMap.zip", downloadPath / "SkyMap.cat", false},
        {"MPCORB.DAT", "250 Done\r\n", dataPath / "MPCORB.ZIP", dataPath / "MPCORB.DAT", false},
        {"ASTORB.DAT", "250 Done\r\n", dataPath / "ASTORB.tmp", dataPath / "ASTORB.DAT", false},
        {"SkyMap.cat", "426 Closed\r\n226 Done\r\n", downloadPath / "SkyMap.zip", downloadPath / "SkyMap.cat", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " " + c.final);
        const std::string served = c.type == "ASTORB.DAT" ? catalogue : archive;
        server.transfer({.data = served, .final = c.final});
        WriteFile(c.catalogue, "old catalogue");
        log.setText(kStart);
        dialogs.shown.clear();

        run(c.type);

        if (c.type == "ASTORB.DAT" && !c.success)
            EXPECT_FALSE(stdfs::exists(c.local));  // a scratch file is no catalogue: it goes
        else
            EXPECT_EQ(ReadFile(c.local), served);  // what arrived is kept
        if (c.success) {
            EXPECT_TRUE(dialogs.shown.empty());
            EXPECT_EQ(ReadFile(c.catalogue), catalogue);
        } else {
            EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kDownloadAborted});
            EXPECT_EQ(dialogs.shown[0].kind, DialogKind::Error);
            EXPECT_EQ(log.text(), kFailed);
            EXPECT_EQ(ReadFile(c.catalogue), "old catalogue");  // not extracted, not replaced
        }
    }
}

// Aborts from inside the pump, as a click during the transfer would, once with data flowing and
// once while the client still waits for the data connection.
TEST_F(AsteroidFetchTest, AbortEndsTheRetrieval) {
    const std::string data = RandomText(1 << 20, 7);
    struct Case {
        const char* name;
        FtpTransfer transfer;
    };
    // In the first case the server stops after 100000 of 1048576 bytes and waits for a command, so
    // the transfer cannot finish before the abort arrives.
    const std::vector<Case> cases = {
        {"during the data transfer",
         {.data = data, .stopAfter = 100000, .stop = FtpTransfer::Stop::WaitForCommand,
          .final = "426 Aborted\r\n226 Abort successful\r\n"}},
        {"while the server holds the data connection back", {.data = data, .openDataConnection = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer scripted;
        builtins.ftpPort = scripted.port();
        scripted.transfer(c.transfer);
        bool aborted = false;
        int heldPumps = 0;
        // The events object is shared by both cases, so the count of an earlier transfer must not
        // look like progress in this one.
        events.lastCount = 0;
        // With a data connection the abort fires at the first reported bytes. Without one it fires
        // on the 11th pump that finds the server holding back, since heldPumps grows only while
        // holdingData() is true; by then the client has been waiting for a while. The lambda
        // refers to this pass's locals, so each pass must install its own before running.
        onPump = [&] {
            // What the abort label's handler does when clicked.
            if (!aborted && (c.transfer.openDataConnection ? events.lastCount > 0
                                                           : scripted.holdingData() && ++heldPumps > 10)) {
                // Set before the call, so a pump from within abort() could not abort a second
                // time.
                aborted = true;
                if (client.connected())
                    client.abort();
            }
        };
        log.setText(kStart);
        dialogs.shown.clear();

        run("SkyMap.cat");

        EXPECT_TRUE(aborted);
        // The 426 and 226 pair that completes a transfer in FinalRepliesOtherThan226 does not
        // rescue an aborted one: the user gets the unreachable box.
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kHostUnreachable});
        EXPECT_EQ(log.text(), kFailed);
        // ABOR is the last thing sent, with no QUIT or new retrieval after it.
        EXPECT_EQ(scripted.commands().back(), "ABOR");
        EXPECT_FALSE(stdfs::exists(downloadPath / "SkyMap.cat"));
    }
}

// The type must match a row exactly, so different case, a trailing blank or a missing extension
// all end without a connection, a box or a log line.
TEST_F(AsteroidFetchTest, TypesThatMatchNoRowFetchNothing) {
    for (const std::string type : {"", "skymap.cat", "MPCORB.dat", "Astorb.dat", "SkyMap.cat ", "SkyMap"}) {
        SCOPED_TRACE(type);
        run(type);
    }
    EXPECT_EQ(server.sessions(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(log.text(), kStart);
}

// SkyMap.cat is not in the list because it is stored in the download directory and needs no host
// directory.
TEST_F(AsteroidFetchTest, MissingDataDirectoryStopsTheHostForms) {
    dataDirectoryMissing = true;
    for (const std::string type : {"MPCORB.DAT", "ASTORB.DAT"}) {
        SCOPED_TRACE(type);
        dialogs.shown.clear();
        run(type);
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{host::kDataDirectoryMissing});
    }
    // The directory is settled before connecting, so the server sees no session and the log gets
    // no aborted line.
    EXPECT_EQ(server.sessions(), 0);
    EXPECT_EQ(log.text(), kStart);
}

// The host data directory as SkyMap Pro's registration gives it.
TEST_F(AsteroidFetchTest, HostDataDirectoryFromTheRegistry) {
    const std::string astorb = RandomText(20000, 8);
    server.transfer({.data = astorb});
    const stdfs::path program = store.dir() / "SkyMap Pro";
    stdfs::create_directories(program);
    // Builds its own context because run() would replace the registry lookup under test with the
    // fixture's callback. The lambda is called three times while the registration and the folders
    // change between calls.
    const auto fetch = [&] {
        AsteroidFetchContext context{downloadPath.string(), "ASTORB.DAT", dialogs, log, client, builtins, ftpFileSize, false, {}};
        context.hostDataDirectory = [&](std::string& dir, const std::string& path, ports::Dialogs& shown) {
            host::CheckSkymapInstallPath(store.locations(), dir, path, shown);
        };
        RunAsteroidFetch(context);  // with the real host data directory
        client.disconnect();
    };

    // Not registered: the download directory.
    fetch();
    EXPECT_EQ(ReadFile(downloadPath / "ASTORB.DAT"), astorb);

    // Registered, but without its Data folder: the host's message, and no connection.
    store.setString(settings::RootKey::LocalMachine, host::kAppPathsKey, "", (program / "SkyMap32.exe").string());
    // The first fetch already opened a session, so the count is compared with its value here and
    // not with 0.
    const int sessions = server.sessions();
    fetch();
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{host::kDataDirectoryMissing});
    EXPECT_EQ(server.sessions(), sessions);

    // Registered with its Data folder: there.
    stdfs::create_directories(program / "Data");
    fetch();
    EXPECT_EQ(ReadFile(program / "Data" / "ASTORB.DAT"), astorb);
    // The list was never cleared, so the one box is still that of the second fetch, and the third
    // added none.
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// Covers the three ways through the offer: not ticked, so no question; ticked and cancelled;
// ticked and accepted, which alone makes the copy.
TEST_F(AsteroidFetchTest, FloppyOfferCopiesTheArchive) {
    const std::string archive = MakeZip(store.dir() / "made.zip", {{"SkyMap.cat", "catalogue"}});
    server.transfer({.data = archive});
    // The copy is named SkyMap.ZIP, although the local archive is SkyMap.zip; on a file system
    // that minds case these are different names.
    const stdfs::path copy = floppyPath / "SkyMap.ZIP";
    struct Case {
        bool ticked;
        std::optional<ports::DialogResult> answer;
        bool copied;
    };
    for (const Case& c : {Case{false, std::nullopt, false}, Case{true, ports::DialogResult::Cancel, false},
                          Case{true, ports::DialogResult::Ok, true}}) {
        SCOPED_TRACE(std::to_string(c.ticked) + " " + std::to_string(c.answer.has_value()));
        // Removes what an earlier pass may have copied, so the check below speaks for this pass
        // alone.
        stdfs::remove(copy);
        dialogs.shown.clear();
        if (c.answer)
            dialogs.answers.push_back(*c.answer);
        log.setText(kStart);

        run("SkyMap.cat", c.ticked);

        if (c.ticked) {
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].kind, DialogKind::Confirm);
            EXPECT_EQ(dialogs.shown[0].text, kFloppyQuestion);
            EXPECT_EQ(dialogs.shown[0].buttons, ports::DialogButtons::OkCancel);
        } else {
            EXPECT_TRUE(dialogs.shown.empty());
        }
        EXPECT_EQ(stdfs::exists(copy), c.copied);
        if (c.copied) {
            EXPECT_EQ(ReadFile(copy), archive);
        }
        // The offer follows the report; nothing is said about the copy.
        EXPECT_EQ(log.text(), std::string(kStart) + "\r\n" + std::to_string(archive.size()) +
                                  " bytes transferred (SkyMap.cat)");
    }
}

// A file that is no archive still counts as a completed transfer: its 25 bytes are reported, and
// the extraction shows its own box naming the archive. The old catalogue stays because nothing
// could be extracted over it.
TEST_F(AsteroidFetchTest, DamagedArchiveIsReportedByTheExtractionAndTheFetchGoesOn) {
    server.transfer({.data = "this is not a zip archive"});
    WriteFile(downloadPath / "SkyMap.cat", "old catalogue");
    run("SkyMap.cat");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, DialogKind::Error);
    EXPECT_NE(dialogs.shown[0].text.find("SkyMap.zip"), std::string::npos);
    EXPECT_EQ(log.text(), std::string(kStart) + "\r\n25 bytes transferred (SkyMap.cat)");
    EXPECT_EQ(ReadFile(downloadPath / "SkyMap.cat"), "old catalogue");
}

// An entry that cannot be written is named in one box and skipped; only the catalogue entry's
// failure makes the transfer a failure.
TEST_F(AsteroidFetchTest, UnwritableEntriesAreSkippedAndOnlyTheCatalogueEntryFailsTheTransfer) {
    // Longer than the 255 bytes that common Linux file systems allow for a name, so this entry
    // cannot be created.
    const std::string longName(300, 'n');
    // The map sorts 'S' before 'n', so the catalogue is the first entry. When it is blocked, the
    // box must still name the long entry too, which shows that the extraction goes on after a
    // failure.
    const std::string archive = MakeZip(store.dir() / "made.zip", {{longName, "x"}, {"SkyMap.cat", "new catalogue"}});
    struct Case {
        bool catalogueBlocked;
        std::string logAfter;
    };
    for (const Case& c : {Case{false, "\r\n" + std::to_string(archive.size()) + " bytes transferred (SkyMap.cat)"},
                          Case{true, "\r\nTransfer of asteroid data aborted"}}) {
        SCOPED_TRACE(c.catalogueBlocked);
        // The first pass leaves a file here, and a folder of the same name could not be made over
        // it.
        stdfs::remove_all(downloadPath / "SkyMap.cat");
        if (c.catalogueBlocked)
            stdfs::create_directories(downloadPath / "SkyMap.cat");  // a folder in the catalogue's place
        dialogs.shown.clear();
        log.setText(kStart);
        server.transfer({.data = archive});
        run("SkyMap.cat");
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_NE(dialogs.shown[0].text.find(longName), std::string::npos);
        // Compares two truth values: the catalogue must be named when it is blocked and must not
        // be named otherwise.
        EXPECT_EQ(dialogs.shown[0].text.find("SkyMap.cat") != std::string::npos, c.catalogueBlocked);
        EXPECT_EQ(log.text(), std::string(kStart) + c.logAfter);
        if (!c.catalogueBlocked) {
            EXPECT_EQ(ReadFile(downloadPath / "SkyMap.cat"), "new catalogue");
        }
    }
}

TEST_F(AsteroidFetchTest, LocalFileThatCannotBeCreatedEscapes) {
    stdfs::create_directories(downloadPath / "SkyMap.zip");  // a folder in the file's place
    const std::string path = (downloadPath / "SkyMap.zip").string();
    // Catches the error by hand, because the message with the full path is checked as well as the
    // type.
    try {
        run("SkyMap.cat");
        FAIL() << "no error";
    } catch (const orbitrove::fs::FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file " + path);
    }
    EXPECT_TRUE(dialogs.shown.empty());
    // The error leaves the fetch before it reports anything, so not even the aborted line is
    // added.
    EXPECT_EQ(log.text(), kStart);
    // The exception skipped the disconnect in run(), so the session is closed here before its
    // commands are checked.
    client.disconnect();
    EXPECT_EQ(commands().back(), "SIZE SkyMap.ZIP");  // no PORT, no RETR
}

}  // namespace asteroid_fetch_test
}  // namespace orbitrove::download
