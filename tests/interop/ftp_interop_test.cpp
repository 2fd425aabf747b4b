// The asteroid fetch against a real FTP server in active mode: Debian's pyftpdlib, started by
// the test on 127.0.0.1 with a port of the system's choosing, serving real-size archives made
// with the zip command.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "PyFtpServer.h"
#include "FileContents.h"
#include "RecordingDialogs.h"
#include "RecordingTransferEvents.h"
#include "TempStore.h"
#include "download/AsteroidFetch.h"
#include "download/net/FtpClient.h"

namespace orbitrove::download {
namespace ftp_interop_test {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using testing::ReadFile;
using testing::WriteFile;

// Runs the complete fetch for three catalogue types and compares the files it leaves with the
// texts they were made from. The texts are generated, two of them zipped through the shell and the
// third served as it is; then the server starts and one client fetches them in turn. Each round
// checks the dialogs, the status log, the reported sizes and the extracted catalogue. Shell
// commands count as successful when they exit with status 0, and their output is dropped.
bool CommandSucceeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Catalogue-like text: lines of digit fields, which deflate as real catalogues do. One random
// megabyte, repeated with a shift; repeats lie far beyond deflate's 32 KiB window.
std::string CatalogueText(std::size_t size, unsigned seed) {
    // A fixed seed gives the same text on every run; different seeds keep the three catalogues
    // distinct, so a mix-up would show.
    std::mt19937 generator(seed);
    std::string block(1u << 20, ' ');
    // Lines are 160 characters and a newline. The blanks follow the position in the block, not in
    // the line: 161 is 17 * 9 + 8, so their columns move from line to line.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = i % 161 == 160 ? '\n' : i % 9 == 8 ? ' ' : static_cast<char>('0' + generator() % 10);
    std::string text;
    // The loop stops less than one block past size, so this reserve spares every reallocation.
    text.reserve(size + block.size());
    // Each round appends the whole block, rotated by one more line: from shift to the end, then
    // the part before shift. The same text thus returns after 1048576 - 161 = 1048415 bytes.
    for (std::size_t shift = 0; text.size() < size; shift += 161)
        text.append(block, shift % block.size()).append(block, 0, shift % block.size());
    text.resize(size);
    return text;
}

TEST(FtpInterop, FetchesAndExtractsFromPyftpdlibInActiveMode) {
    // A missing tool skips the test instead of failing it.
    if (!testing::PyFtpServer::Available())
        GTEST_SKIP() << testing::PyFtpServer::kMissing;
    if (!CommandSucceeds("zip -v"))
        GTEST_SKIP() << "the zip command is not installed (Debian package zip)";

    testing::TempStore store;
    const stdfs::path served = store.dir() / "served";
    const stdfs::path download = store.dir() / "download";
    const stdfs::path data = store.dir() / "Data";
    for (const stdfs::path& folder : {served / "pub" / "MPCORB", served / "pub" / "elgb", download, data})
        stdfs::create_directories(folder);

    // Archives of a real catalogue's order of size, made by the zip command (deflated).
    const std::string skymap = CatalogueText(24u << 20, 1);
    const std::string mpcorb = CatalogueText(40u << 20, 2);
    const std::string astorb = CatalogueText(8u << 20, 3);
    const stdfs::path work = store.dir() / "work";
    stdfs::create_directories(work);
    WriteFile(work / "SkyMap.cat", skymap);
    WriteFile(work / "MPCORB.DAT", mpcorb);
    WriteFile(served / "pub" / "elgb" / "astorb.dat", astorb);
    // The cd makes zip store the bare file name; with a full path the entry would carry its
    // folders. The quotes keep blanks in the temporary path from splitting the arguments.
    ASSERT_TRUE(CommandSucceeds("cd '" + work.string() + "' && zip -q '" + (served / "pub/MPCORB/SkyMap.ZIP").string() +
                                "' SkyMap.cat && zip -q '" + (served / "pub/MPCORB/MPCORB.ZIP").string() + "' MPCORB.DAT"));

    testing::PyFtpServer server(served);
    const std::uint16_t port = server.port();
    // Port 0 stands for a server that did not start; going on would only produce misleading fetch
    // failures.
    ASSERT_NE(port, 0) << "pyftpdlib did not start";

    BuiltinSettings builtins;
    builtins.mpcorbServer = "127.0.0.1";
    builtins.astorbServer = "127.0.0.1";
    builtins.ftpPort = port;
    testing::RecordingDialogs dialogs;
    ports::StatusLogText log;
    testing::RecordingTransferEvents events;
    ports::NoPump pump;
    net::FtpClient client(pump, events, builtins.timeouts);
    // Shared by all rounds, so each one has to overwrite the size the round before left.
    std::int32_t ftpFileSize = 0;

    struct Case {
        std::string type;
        stdfs::path remote;
        stdfs::path catalogue;
        // A reference, to avoid copying up to 40 MiB; the texts outlive the cases.
        const std::string& contents;
    };
    const Case cases[] = {
        {"SkyMap.cat", served / "pub/MPCORB/SkyMap.ZIP", download / "SkyMap.cat", skymap},
        {"MPCORB.DAT", served / "pub/MPCORB/MPCORB.ZIP", data / "MPCORB.DAT", mpcorb},
        {"ASTORB.DAT", served / "pub/elgb/astorb.dat", data / "ASTORB.DAT", astorb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The known first line shows that the fetch appends to the log rather than replacing it.
        log.setText("start");
        AsteroidFetchContext context{download.string(), c.type, dialogs, log, client, builtins, ftpFileSize, false, {}};
        // Sends the host's data folder to the test's own. SkyMap.cat is expected in the download
        // folder, the other two here.
        context.hostDataDirectory = [&](std::string& dir, const std::string&, ports::Dialogs&) { dir = data.string(); };
        RunAsteroidFetch(context);
        // The next round must log in anew instead of using this round's connection.
        client.disconnect();

        // The size of the file as served: for the first two types that of the archive, not of the
        // catalogue in it.
        const auto size = stdfs::file_size(c.remote);
        EXPECT_TRUE(dialogs.shown.empty()) << (dialogs.shown.empty() ? "" : dialogs.shown[0].text);
        EXPECT_EQ(log.text(), "start\r\n" + std::to_string(size) + " bytes transferred (" + c.type + ")");
        EXPECT_EQ(ftpFileSize, static_cast<std::int32_t>(size));
        EXPECT_EQ(events.lastCount, static_cast<std::int32_t>(size));
        // Compared inside EXPECT_TRUE, as EXPECT_EQ would print megabytes of text on a difference.
        EXPECT_TRUE(ReadFile(c.catalogue) == c.contents) << "catalogue differs";
    }
}

}  // namespace ftp_interop_test
}  // namespace orbitrove::download
