// The FTP client against the scripted server: the exact exchange, replies as they really arrive,
// the data connection, the abort from inside a pump, and every failure as FtpError.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <thread>

#include "FileContents.h"
#include "RecordingTransferEvents.h"
#include "ScriptedFtpServer.h"
#include "TempStore.h"
#include "fs/Files.h"
#include "download/net/FtpClient.h"

namespace orbitrove::download::net {
namespace ftp_client_test {

using namespace std::chrono_literals;
using testing::FtpTransfer;
using testing::ReadFile;
using testing::ScriptedFtpServer;

std::string RandomBytes(std::size_t size, unsigned seed = 7) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

const std::vector<std::string> kLogin = {"USER anonymous", "PASS me@example.org", "TYPE I", "SYST"};

class FtpClientTest : public ::testing::Test {
protected:
    FtpClientTest() { client.setTimeouts(timeouts); }

    void connect() { client.connect("127.0.0.1", server.port(), "anonymous", "me@example.org"); }

    // Connects and retrieves "file" into target; the exchange a fetch makes.
    std::uint64_t fetch() {
        connect();
        return client.retrieve("file", target.string());
    }

    // A fetch that the abort made from onPump must end.
    void fetchUntilAborted() {
        try {
            fetch();
            FAIL() << "the retrieval went on after the abort";
        } catch (const FtpError& error) {
            EXPECT_STREQ(error.what(), "Transfer aborted");
        }
    }

    // The commands after the client has closed its connection.
    std::vector<std::string> transcript() {
        client.disconnect();
        return server.commands();
    }

    testing::TempStore store;
    ScriptedFtpServer server;
    testing::RecordingTransferEvents events;
    int pumps = 0;
    std::function<void()> onPump;
    ports::CallbackPump pump{[this] {
        ++pumps;
        if (onPump)
            onPump();
    }};
    NetTimeouts timeouts{5s, 5s, 20ms};
    FtpClient client{pump, events};
    std::filesystem::path target = store.dir() / "target.bin";
};

TEST_F(FtpClientTest, RetrievesInBlocksWrittenAsTheyArrive) {
    const std::string data = RandomBytes(1 << 20);
    server.transfer({.data = data, .chunk = 10000});
    connect();
    client.changeDir("pub/MPCORB/");
    EXPECT_EQ(client.size("file"), static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(client.retrieve("file", target.string()), data.size());
    EXPECT_EQ(client.lastReplyCode(), 226);
    EXPECT_TRUE(client.connected());
    EXPECT_EQ(ReadFile(target), data);

    // begin 0, running totals in steps of at most 32768, end.
    ASSERT_GE(events.events.size(), 3u);
    EXPECT_EQ(events.events.front(), "begin 0");
    EXPECT_EQ(events.events.back(), "end");
    std::int64_t previous = 0;
    for (std::size_t i = 1; i + 1 < events.events.size(); ++i) {
        const std::int64_t count = std::stoll(events.events[i].substr(5));
        EXPECT_GT(count, previous);
        EXPECT_LE(count - previous, 32768);
        previous = count;
    }
    EXPECT_EQ(previous, static_cast<std::int64_t>(data.size()));
    EXPECT_GT(pumps, static_cast<int>(data.size() / 32768) - 1);  // at least one per block

    std::vector<std::string> commands = transcript();
    ASSERT_EQ(commands.size(), 8u);
    EXPECT_TRUE(std::regex_match(commands[6], std::regex(R"(PORT 127,0,0,1,\d{1,3},\d{1,3})"))) << commands[6];
    commands.erase(commands.begin() + 6);
    std::vector<std::string> expected = kLogin;
    expected.insert(expected.end(), {"CWD pub/MPCORB/", "SIZE file", "RETR file"});
    EXPECT_EQ(commands, expected);  // no QUIT: disconnect sends nothing
    EXPECT_FALSE(client.connected());
}

TEST_F(FtpClientTest, LoginExchanges) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> replies;
        std::string greeting;
        std::vector<std::string> commands;
    };
    const std::vector<Case> cases = {
        {"331 then PASS", {}, "220 ready\r\n", kLogin},
        {"230 at once: no PASS", {{"USER", "230 Welcome\r\n"}}, "220 ready\r\n", {"USER anonymous", "TYPE I", "SYST"}},
        {"multi-line greeting", {}, "220-Welcome\r\n220-230 is not the end\r\n220 ready\r\n", kLogin},
        {"greeting split across reads", {}, std::string("22") + ScriptedFtpServer::kSplit + "0 rea" + ScriptedFtpServer::kSplit + "dy\r\n", kLogin},
        {"SYST refused with 500", {{"SYST", "500 Unknown command\r\n"}}, "220 ready\r\n", kLogin},
        {"SYST answered 200", {{"SYST", "200 OK\r\n"}}, "220 ready\r\n", kLogin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer scripted;
        scripted.greeting(c.greeting);
        for (const auto& [verb, text] : c.replies)
            scripted.reply(verb, text);
        client.connect("127.0.0.1", scripted.port(), "anonymous", "me@example.org");
        EXPECT_TRUE(client.connected());
        client.disconnect();
        EXPECT_EQ(scripted.commands(), c.commands);
    }
}

TEST_F(FtpClientTest, RefusedLoginClosesTheConnection) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"greeting", "421 Too many users\r\n"},
        {"greeting", ScriptedFtpServer::kHangUp},
        {"greeting", "This is not FTP\r\n"},
        {"USER", "530 Not anonymous\r\n"},
        {"USER", ScriptedFtpServer::kHangUp},
        {"PASS", "530 Login incorrect\r\n"},
        {"TYPE", "504 Not supported\r\n"},
        {"SYST", "502 Not implemented\r\n"},
    };
    for (const auto& [step, reply] : cases) {
        SCOPED_TRACE(step + ": " + reply);
        ScriptedFtpServer scripted;
        if (step == "greeting")
            scripted.greeting(reply);
        else
            scripted.reply(step, reply);
        EXPECT_THROW(client.connect("127.0.0.1", scripted.port(), "anonymous", "me@example.org"), FtpError);
        EXPECT_FALSE(client.connected());
        scripted.commands();  // returns once the client has closed its end
    }
}

TEST_F(FtpClientTest, ConnectionRefusedIsAnFtpError) {
    std::uint16_t unusedPort = 0;
    {
        ScriptedFtpServer closed;
        unusedPort = closed.port();
    }
    EXPECT_THROW(client.connect("127.0.0.1", unusedPort, "anonymous", "x"), FtpError);
    EXPECT_FALSE(client.connected());
}

TEST_F(FtpClientTest, SizeReplies) {
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"213 1234\r\n", 1234},
        {"213 8589934592\r\n", 8589934592},
        {"213 12x\r\n", -1},
        {"213\r\n", -1},
        {"213 -5\r\n", -1},
        {"550 No such file\r\n", -1},
        {"502 SIZE not implemented\r\n", -1},
    };
    connect();
    for (const auto& [reply, expected] : cases) {
        SCOPED_TRACE(reply);
        server.reply("SIZE", reply);
        EXPECT_EQ(client.size("file"), expected);
        EXPECT_TRUE(client.connected());
    }
}

TEST_F(FtpClientTest, FinalReplies) {
    struct Case {
        std::string final;
        int code;  // 0: FtpError
        bool merged = false;
    };
    const std::vector<Case> cases = {
        {"226 Transfer complete\r\n", 226},
        {"225 Data connection open\r\n", 225},
        {"250 Done\r\n", 250},
        {"426 Connection closed\r\n226 Abort successful\r\n", 226},
        {"426 Connection closed\r\n451 Local error\r\n", 0},
        {"451 Local error\r\n", 0},
        {"226-Transfer\r\n226-complete\r\n226 Bye\r\n", 226},
        {std::string("22") + ScriptedFtpServer::kSplit + "6 Transfer complete\r\n", 226},
        {"226 Transfer complete\r\n", 226, true},  // 150 and 226 in one read
    };
    const std::string data = RandomBytes(100000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.final + (c.merged ? " merged" : ""));
        server.transfer({.data = data, .final = c.final, .mergeReplies = c.merged});
        connect();
        if (c.code == 0) {
            EXPECT_THROW(client.retrieve("file", target.string()), FtpError);
        } else {
            EXPECT_EQ(client.retrieve("file", target.string()), data.size());
            EXPECT_EQ(client.lastReplyCode(), c.code);
        }
        EXPECT_EQ(ReadFile(target), data);
        client.disconnect();
    }
}

// The server connects, sends the file, closes and answers "150", "426", "226" in one write, all
// before the client handles the data connection: the 426 is the end of a transfer that did
// take place, not a refusal.
TEST_F(FtpClientTest, RepliesReadBeforeTheDataConnectionIsHandled) {
    const std::string data = RandomBytes(1000);
    server.transfer({.data = data, .final = "426 Connection closed\r\n226 Abort successful\r\n", .mergeReplies = true});
    const auto waitFor = [](const std::function<bool()>& condition, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition() && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        return condition();
    };
    onPump = [&] {
        // The pump right after RETR went out (the one after PORT finds no RETR coming): let the
        // server finish everything before the client reads on.
        if (server.portAccepted() && waitFor([&] { return server.retrieving(); }, 100ms))
            waitFor([&] { return server.transferEnded(); }, 5s);
    };
    EXPECT_EQ(fetch(), data.size());
    EXPECT_TRUE(server.transferEnded());
    EXPECT_EQ(client.lastReplyCode(), 226);
    EXPECT_EQ(ReadFile(target), data);
}

TEST_F(FtpClientTest, RefusedRetrievalLeavesTheLocalFileEmpty) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"PORT", "500 Illegal PORT command\r\n"},
        {"RETR", "550 No such file\r\n"},
        {"RETR", "150 Opening data connection\r\n425 Cannot open data connection\r\n"},
        {"RETR", "226 Nothing to send\r\n"},
        // Replies that keep coming while the server never connects end the wait.
        {"RETR", "150 Opening data connection\r\n226 a\r\n226 b\r\n226 c\r\n"},
    };
    for (const auto& [verb, reply] : cases) {
        SCOPED_TRACE(verb + ": " + reply);
        ScriptedFtpServer scripted;
        scripted.reply(verb, reply);
        std::ofstream(target, std::ios::binary) << "old contents";
        client.connect("127.0.0.1", scripted.port(), "anonymous", "me@example.org");
        EXPECT_THROW(client.retrieve("file", target.string()), FtpError);
        EXPECT_TRUE(std::filesystem::exists(target));
        EXPECT_EQ(std::filesystem::file_size(target), 0u);
        EXPECT_TRUE(events.events.empty());
        client.disconnect();
        scripted.commands();
    }
}

TEST_F(FtpClientTest, RefusedDirectoryKeepsTheConnection) {
    server.reply("CWD", "550 No such directory\r\n");
    connect();
    EXPECT_THROW(client.changeDir("pub/elgb/"), FtpError);
    EXPECT_EQ(client.lastReplyCode(), 550);
    EXPECT_TRUE(client.connected());
}

TEST_F(FtpClientTest, LocalFileErrorIsNotANetworkFailure) {
    connect();
    const std::string path = (store.dir() / "missing" / "file").string();
    try {
        client.retrieve("file", path);
        FAIL() << "no error";
    } catch (const FtpError&) {
        FAIL() << "a local file error came as a network failure";
    } catch (const orbitrove::fs::FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file " + path);
    }
    // Nothing was announced for a file that could not be made.
    EXPECT_EQ(transcript(), kLogin);
}

TEST_F(FtpClientTest, DataConnectionFromAnotherAddressIsRefused) {
    const std::string data = RandomBytes(50000);
    server.transfer({.data = data, .sourceAddress = "127.0.0.1", .rogueSourceAddress = "127.0.0.2"});
    EXPECT_EQ(fetch(), data.size());
    EXPECT_EQ(client.lastReplyCode(), 226);
    EXPECT_TRUE(server.rogueRefused());
    EXPECT_EQ(ReadFile(target), data);
}

TEST_F(FtpClientTest, ConnectionLostMidTransfer) {
    const std::string data = RandomBytes(300000);
    server.transfer({.data = data, .stopAfter = 100000, .stop = FtpTransfer::Stop::CloseAll});
    EXPECT_THROW(fetch(), FtpError);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(ReadFile(target), data.substr(0, 100000));  // the part received
    EXPECT_EQ(events.events.back(), "end");
}

TEST_F(FtpClientTest, AbortDuringTheDataTransfer) {
    const std::string data = RandomBytes(1 << 20);
    server.transfer({.data = data,
                     .stopAfter = 200000,
                     .stop = FtpTransfer::Stop::WaitForCommand,
                     .final = "426 Transfer aborted\r\n226 Abort successful\r\n"});
    bool aborted = false;
    onPump = [&] {
        if (!aborted && events.lastCount > 0) {
            aborted = true;
            client.abort();
        }
    };
    ASSERT_NO_FATAL_FAILURE(fetchUntilAborted());
    EXPECT_TRUE(aborted);
    EXPECT_EQ(events.events.front(), "begin 0");
    EXPECT_EQ(events.events.back(), "end");
    const std::string received = ReadFile(target);
    EXPECT_GT(received.size(), 0u);
    EXPECT_EQ(received, data.substr(0, received.size()));
    EXPECT_EQ(transcript().back(), "ABOR");
}

// The wait for the data connection has no time limit: a reply limit far shorter than the wait
// does not end it; the abort does.
TEST_F(FtpClientTest, AbortWhileTheServerHoldsTheDataConnectionBack) {
    client.setTimeouts({5s, 50ms, 10ms});
    server.transfer({.data = "never sent", .openDataConnection = false});
    int heldPumps = 0;
    onPump = [&] {
        if (server.holdingData() && ++heldPumps == 30)
            client.abort();
    };
    ASSERT_NO_FATAL_FAILURE(fetchUntilAborted());
    EXPECT_EQ(heldPumps, 30);
    EXPECT_TRUE(events.events.empty());
    EXPECT_EQ(transcript().back(), "ABOR");
}

TEST_F(FtpClientTest, AServerThatNeverAnswersRunsIntoTheReplyLimit) {
    client.setTimeouts({5s, 200ms, 20ms});
    server.reply("CWD", "");
    connect();
    const auto start = std::chrono::steady_clock::now();
    const int pumpsBefore = pumps;
    EXPECT_THROW(client.changeDir("pub/MPCORB/"), FtpError);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_GE(pumps - pumpsBefore, 2);  // the window stayed serviced while waiting
    EXPECT_FALSE(client.connected());
    server.commands();
}

TEST_F(FtpClientTest, ServerClosingTheControlConnection) {
    server.reply("CWD", ScriptedFtpServer::kHangUp);
    connect();
    EXPECT_THROW(client.changeDir("pub/MPCORB/"), FtpError);
    EXPECT_FALSE(client.connected());
}

TEST_F(FtpClientTest, AbortOutsideARetrievalOnlySendsAbor) {
    connect();
    client.abort();
    EXPECT_TRUE(client.connected());
    EXPECT_EQ(client.size("file"), -1);  // the server's answer to ABOR came first
    std::vector<std::string> expected = kLogin;
    expected.insert(expected.end(), {"ABOR", "SIZE file"});
    EXPECT_EQ(transcript(), expected);
}

}  // namespace ftp_client_test
}  // namespace orbitrove::download::net
