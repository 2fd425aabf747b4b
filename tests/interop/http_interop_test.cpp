// The HTTP client and the fetch against a real server: python3's http.server, started here.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "FileContents.h"
#include "RecordingDialogs.h"
#include "RecordingTransferEvents.h"
#include "ScriptedHttpServer.h"
#include "download/HttpFetch.h"
#include "download/net/HttpClient.h"
#include "ports/Pump.h"
#include "ports/StatusLog.h"

namespace http_interop_test {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using orbitrove::download::net::HttpClient;
using orbitrove::download::net::HttpProtocolError;
using orbitrove::testing::ReadFile;

// Downloads over HTTP from a server process that lives as long as one test, once with success and
// once with a 404. The fixture writes a catalogue into a temporary folder, starts the server on it
// and waits until it accepts connections; only then does the test body run. The client reports to
// the fixture's pump counter and event recorder, which the tests check along with the file and the
// log. Afterwards the server is stopped before its folder is removed.
constexpr const char* kPython = "/usr/bin/python3";

// Opens a connection and closes it at once, without sending a request; a refused one means that
// nobody listens yet.
bool CanConnect(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// python3 -m http.server serving a folder on 127.0.0.1, for the length of one test.
class PythonHttpServer {
public:
    explicit PythonHttpServer(const stdfs::path& root) : port_(orbitrove::testing::UnusedLoopbackPort()) {
        // Both texts are built before the fork, so the child has only system calls left to make
        // before it becomes python3.
        const std::string portText = std::to_string(port_);
        const std::string rootText = root.string();
        pid_ = ::fork();
        // execl returns only on failure. _exit then ends the child without running the test
        // program's exit handlers or flushing its copied buffers a second time.
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl(kPython, kPython, "-m", "http.server", "--bind", "127.0.0.1", "--directory", rootText.c_str(),
                    portText.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~PythonHttpServer() {
        // With -1, kill would signal every process this user may signal, so a failed fork or a
        // child already reaped must not get there.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Polls until the server accepts connections; false when it died or did not come up.
    bool waitUntilListening() {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (CanConnect(port_))
                return true;
            int status = 0;
            // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended.
            // That call also reaps it, so the pid is forgotten: the system may give the number to
            // another process.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // The path must begin with a slash and is inserted as it stands, blanks included.
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    std::uint16_t port_;
    pid_t pid_ = -1;
};

class HttpInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown still runs, with no server
        // and an empty root.
        if (::access(kPython, X_OK) != 0)
            GTEST_SKIP() << kPython << " is not installed: the HTTP interop test needs python3's http.server";
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/orbitrove-http-interop-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        stdfs::create_directories(root / "www" / "data dir");
        stdfs::create_directories(root / "download");
        // 5243003 bytes: 640 pieces of 8192 and a rest of 123, so the body does not end on a round
        // block.
        catalogue = orbitrove::testing::SampleBody(5 * 1024 * 1024 + 123);
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the server starts.
        std::ofstream(root / "www" / "data dir" / "comet els.txt", std::ios::binary) << catalogue;
        server = std::make_unique<PythonHttpServer>(root / "www");
        ASSERT_TRUE(server->waitUntilListening()) << "python3 -m http.server did not start";
    }
    void TearDown() override {
        server.reset();
        // With an error code remove_all does not throw, and a failed cleanup does not fail the
        // test.
        std::error_code ignored;
        if (!root.empty())
            stdfs::remove_all(root, ignored);
    }

    stdfs::path root;
    std::string catalogue;
    std::unique_ptr<PythonHttpServer> server;
    int pumps = 0;
    orbitrove::ports::CallbackPump pump{[this] { ++pumps; }};
    orbitrove::testing::RecordingTransferEvents events;
};

TEST_F(HttpInteropTest, FetchesARealSizeCatalogueIntoItsFile) {
    HttpClient client(pump, events);
    orbitrove::download::BuiltinSettings builtins;
    orbitrove::testing::RecordingDialogs dialogs;
    orbitrove::ports::StatusLogText log;
    orbitrove::download::HttpFetchContext context{(root / "download").string(), dialogs, log, client, builtins};

    // The blanks of the path go out as %20, which the server decodes back to the file's name.
    orbitrove::download::GetHTTP(server->url("/data dir/comet els.txt"), orbitrove::catalog::Kind::Comet, context);

    EXPECT_TRUE(dialogs.shown.empty());
    // The log started empty, hence the line break in front.
    EXPECT_EQ(log.text(), "\r\n" + std::to_string(catalogue.size()) + " bytes downloaded (comet.cat)");
    EXPECT_TRUE(ReadFile(root / "download" / "comet.cat") == catalogue);
    // No file or folder named tmp may stay behind in the download folder.
    EXPECT_FALSE(stdfs::exists(root / "download" / "tmp"));
    ASSERT_GE(events.events.size(), 3u);
    EXPECT_EQ(events.events.front(), "begin " + std::to_string(catalogue.size()));
    EXPECT_EQ(events.events.back(), "end");
    EXPECT_EQ(events.lastCount, static_cast<std::int32_t>(catalogue.size()));
    // 5243003 / 8192 gives 640: on average the pump has to run at least once for every 8 KiB
    // received.
    EXPECT_GE(pumps, static_cast<int>(catalogue.size() / 8192));
}

TEST_F(HttpInteropTest, MissingFileIsAProtocolFailureAfterItsErrorPage) {
    HttpClient client(pump, events);
    try {
        client.get(server->url("/no/such/comets.txt"));
        // Reached only when get returns normally; an exception of another type leaves the try
        // block and fails the test as well.
        ADD_FAILURE() << "no failure";
    } catch (const HttpProtocolError& error) {
        EXPECT_EQ(error.status, 404);
    }
    ASSERT_GE(events.events.size(), 2u);
    // The transfer is reported as ended even though get throws.
    EXPECT_EQ(events.events.back(), "end");
}

}  // namespace http_interop_test
