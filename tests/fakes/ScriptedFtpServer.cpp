/*
 * Plays a scripted FTP server on its own thread, one control connection at a time. serve() accepts
 * a client and runSession() sends the greeting, then reads each command, looks up its answer and
 * writes it; a RETR without a scripted reply goes to runTransfer(), which connects back to the
 * address from the last accepted PORT. The test thread sets replies and reads commands under
 * mutex_, while progress flags are atomics it can poll. Scripts are copied under the lock before
 * use, so no network wait holds it.
 */
#include "ScriptedFtpServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <istream>
#include <optional>
#include <sstream>

#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "ServerLoop.h"

namespace orbitrove::testing {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

// Compared with the whole reply text, so it works only alone and not inside a longer reply. The
// leading control character keeps it apart from ordinary replies.
const std::string ScriptedFtpServer::kHangUp = "\x04hang up";

// The loop is declared first because the acceptor is built on its io context and must be destroyed
// before it.
struct ScriptedFtpServerIo {
    ServerLoop loop;
    tcp::acceptor acceptor{loop.io()};
};

// The input buffer belongs to the session and not to one read, since a read may bring in more than
// one line and the rest must be kept for the next command. dataTarget stays empty until a PORT has
// been accepted.
struct ScriptedFtpServer::Session {
    explicit Session(asio::io_context& io) : control(io) {}
    tcp::socket control;
    asio::streambuf input;
    std::optional<tcp::endpoint> dataTarget;
};

namespace {

// Without a blank, find gives npos and the whole line is the word: "cwd /pub" gives "CWD" and
// "quit" gives "QUIT".
std::string UpperWord(const std::string& line) {
    std::string word = line.substr(0, line.find(' '));
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
    return word;
}

std::optional<tcp::endpoint> ParsePort(const std::string& line) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos)
        return std::nullopt;
    std::istringstream fields(line.substr(blank + 1));
    unsigned parts[6];
    char comma = 0;
    for (int i = 0; i < 6; ++i) {
        if (!(fields >> parts[i]) || parts[i] > 255)
            return std::nullopt;
        // Only the first five numbers are followed by a comma.
        if (i < 5 && (!(fields >> comma) || comma != ','))
            return std::nullopt;
    }
    const asio::ip::address_v4 address({static_cast<unsigned char>(parts[0]), static_cast<unsigned char>(parts[1]),
                                        static_cast<unsigned char>(parts[2]), static_cast<unsigned char>(parts[3])});
    return tcp::endpoint(address, static_cast<std::uint16_t>(parts[4] * 256 + parts[5]));
}

// A stop or a time limit ends a socket's operation by closing the socket.
auto Closing(tcp::socket& socket) {
    // The lambda keeps a reference, so the socket must outlive the await that uses it.
    return [&socket] {
        error_code ignored;
        socket.close(ignored);
    };
}

// The buffer only points at the caller's bytes, which must stay alive until the await returns.
error_code Write(ServerLoop& loop, tcp::socket& socket, asio::const_buffer bytes) {
    return loop.await(
        [&](ServerLoop::Done done) {
            asio::async_write(socket, bytes, [done](error_code e, std::size_t) { done(e); });
        },
        Closing(socket));
}

error_code Connect(ServerLoop& loop, tcp::socket& socket, const tcp::endpoint& target) {
    return loop.await([&](ServerLoop::Done done) { socket.async_connect(target, done); }, Closing(socket));
}

}  // namespace

// The socket listens before the thread starts, so a client may connect as soon as the constructor
// returns; the backlog holds it until serve() accepts. Binding to port 0 lets the system choose,
// and local_endpoint() tells which port it was.
ScriptedFtpServer::ScriptedFtpServer() : io_(std::make_unique<ScriptedFtpServerIo>()) {
    tcp::acceptor& acceptor = io_->acceptor;
    acceptor.open(tcp::v4());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
    acceptor.listen();
    port_ = acceptor.local_endpoint().port();
    thread_ = std::thread([this] { serve(); });
}

ScriptedFtpServer::~ScriptedFtpServer() {
    {
        // Set before the loop is stopped, so that serve() finds it when its accept ends and
        // returns instead of opening another session.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Ends the server thread's wait, whatever it waits for.
    io_->loop.stop();
    thread_.join();
}

// Read once at the start of each session, so a change affects the next connection.
void ScriptedFtpServer::greeting(std::string text) {
    std::lock_guard lock(mutex_);
    greeting_ = std::move(text);
}

// Looked up for each command, so a change counts from the next one. An entry for "RETR" replaces
// the whole transfer script with a plain reply.
void ScriptedFtpServer::reply(const std::string& verb, std::string text) {
    std::lock_guard lock(mutex_);
    replies_[verb] = std::move(text);
}

void ScriptedFtpServer::transfer(FtpTransfer transfer) {
    std::lock_guard lock(mutex_);
    transfer_ = std::move(transfer);
}

// Returns at once when no session is open, even if no client has connected yet. The wait releases
// the mutex, which the server thread needs to record commands and to end the session.
std::vector<std::string> ScriptedFtpServer::commands() {
    std::unique_lock lock(mutex_);
    // The client's close ends the session; a generous limit keeps a faulty client from hanging the test.
    sessionEnded_.wait_for(lock, std::chrono::seconds(20), [this] { return !sessionOpen_; });
    return commands_;
}

namespace {

// Writes a reply; at each split mark it pauses so that the parts arrive in separate reads.
void WriteReply(ServerLoop& loop, tcp::socket& socket, const std::string& text) {
    std::size_t start = 0;
    for (;;) {
        // The mark itself is not sent: "22", the mark and "0 Hi" go out as "22", a pause of 30 ms,
        // then "0 Hi". An empty text writes no bytes, which is how a command stays unanswered.
        const std::size_t mark = text.find(ScriptedFtpServer::kSplit, start);
        const std::string part = text.substr(start, mark == std::string::npos ? std::string::npos : mark - start);
        Write(loop, socket, asio::buffer(part));
        if (mark == std::string::npos || !loop.pause(std::chrono::milliseconds(30)))
            return;
        start = mark + 1;
    }
}

}  // namespace

void ScriptedFtpServer::serve() {
    for (;;) {
        auto session = std::make_unique<Session>(io_->loop.io());
        const error_code error = io_->loop.await(
            [&](ServerLoop::Done done) { io_->acceptor.async_accept(session->control, done); },
            [&] {
                error_code ignored;
                io_->acceptor.close(ignored);
            });
        {
            // The flag is raised under the same lock that checks for a stop, so commands() sees an
            // accepted session as open until the end of this loop pass.
            std::lock_guard lock(mutex_);
            if (stopping_ || error)
                return;
            sessionOpen_ = true;
        }
        ++sessions_;
        runSession(*session);
        error_code ignored;
        session->control.shutdown(tcp::socket::shutdown_both, ignored);
        session->control.close(ignored);
        {
            // Changed under the mutex before the notification, so a waiting commands() cannot miss
            // it.
            std::lock_guard lock(mutex_);
            sessionOpen_ = false;
        }
        sessionEnded_.notify_all();
    }
}

// A scripted reply wins over the built-in ones, even when it is empty. SIZE follows the current
// transfer data, so 5000 bytes give "213 5000".
std::string ScriptedFtpServer::replyFor(const std::string& verb, const std::string& line) {
    std::lock_guard lock(mutex_);
    const auto scripted = replies_.find(verb);
    if (scripted != replies_.end())
        return scripted->second;
    if (verb == "USER")
        return "331 Anonymous login ok, send your e-mail address as password\r\n";
    if (verb == "PASS")
        return "230 Login successful\r\n";
    if (verb == "TYPE")
        return line == "TYPE I" ? "200 Type set to I\r\n" : "504 Type not supported\r\n";
    if (verb == "SYST")
        return "215 UNIX Type: L8\r\n";
    if (verb == "CWD")
        return "250 Directory successfully changed\r\n";
    if (verb == "SIZE")
        return "213 " + std::to_string(transfer_.data.size()) + "\r\n";
    if (verb == "PORT")
        return "200 PORT command successful\r\n";
    if (verb == "ABOR")
        return "225 No transfer to abort\r\n";
    if (verb == "QUIT")
        return "221 Goodbye\r\n";
    return "502 Command not implemented\r\n";
}

// The next command line from the control connection, without its line end, recorded for
// commands(); nothing once the connection has failed or closed.
std::optional<std::string> ScriptedFtpServer::readCommand(Session& session) {
    const error_code error = io_->loop.await(
        [&](ServerLoop::Done done) {
            asio::async_read_until(session.control, session.input, "\n",
                                   [done](error_code e, std::size_t) { done(e); });
        },
        Closing(session.control));
    if (error)
        return std::nullopt;
    std::istream input(&session.input);
    std::string line;
    std::getline(input, line);
    // getline drops only the line feed, so the carriage return goes here.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Recorded before an answer is chosen, so commands that get no reply or a hang-up are listed
    // too.
    std::lock_guard lock(mutex_);
    commands_.push_back(line);
    return line;
}

void ScriptedFtpServer::runSession(Session& session) {
    std::string greeting;
    {
        std::lock_guard lock(mutex_);
        greeting = greeting_;
    }
    if (greeting == kHangUp)
        return;
    WriteReply(io_->loop, session.control, greeting);
    for (;;) {
        const std::optional<std::string> command = readCommand(session);
        if (!command)
            return;
        const std::string& line = *command;
        const std::string verb = UpperWord(line);
        const std::string answer = replyFor(verb, line);
        if (answer == kHangUp)
            return;
        // Only an answer starting with "200" changes the target. A refused PORT keeps the earlier
        // one, while a malformed PORT that was answered with 200 clears it.
        if (verb == "PORT" && answer.rfind("200", 0) == 0)
            session.dataTarget = ParsePort(line);
        bool scriptedRetrieve = false;
        {
            std::lock_guard lock(mutex_);
            scriptedRetrieve = replies_.count("RETR") > 0;
        }
        // The answer found above is dropped for an unscripted RETR, as runTransfer() writes its
        // own replies.
        if (verb == "RETR" && !scriptedRetrieve) {
            runTransfer(session);
            if (!session.control.is_open())
                return;
            continue;
        }
        WriteReply(io_->loop, session.control, answer);
        // Raised after the reply has been written, so a test that waits for it knows the answer
        // went out first.
        if (session.dataTarget && verb == "PORT")
            portAccepted_ = true;
        if (verb == "QUIT")
            return;
    }
}

void ScriptedFtpServer::runTransfer(Session& session) {
    retrieving_ = true;
    FtpTransfer plan;
    {
        std::lock_guard lock(mutex_);
        plan = transfer_;
    }
    if (!session.dataTarget) {
        WriteReply(io_->loop, session.control, "425 Use PORT first\r\n");
        return;
    }
    // With mergeReplies the preliminary text is kept back and goes out with the final one when a
    // CloseData transfer ends.
    if (!plan.mergeReplies)
        WriteReply(io_->loop, session.control, plan.preliminary);
    // Back in the command loop the session goes on answering, so an ABOR sent now gets its reply
    // from the table.
    if (!plan.openDataConnection) {
        holdingData_ = true;
        return;
    }
    ServerLoop& loop = io_->loop;
    asio::io_context& io = loop.io();

    // The rogue uses the real data target but another source address, and finishes before the real
    // connection is opened. A client that checks only the port would take its bytes.
    if (!plan.rogueSourceAddress.empty()) {
        tcp::socket rogue(io);
        error_code error;
        rogue.open(tcp::v4(), error);
        rogue.bind(tcp::endpoint(asio::ip::make_address(plan.rogueSourceAddress), 0), error);
        if (!error)
            error = Connect(loop, rogue, *session.dataTarget);
        // The length leaves out the literal's terminating zero.
        if (!error)
            error = Write(loop, rogue, asio::buffer("ROGUE DATA", 10));
        if (!error) {
            // The time limit ends the wait if the client keeps the connection.
            char byte;
            error = loop.await(
                [&](ServerLoop::Done done) {
                    rogue.async_read_some(asio::buffer(&byte, 1), [done](error_code e, std::size_t) { done(e); });
                },
                Closing(rogue), std::chrono::seconds(5));
            // Closed by the client: end of stream or a reset, never a time-out.
            rogueRefused_ = error == asio::error::eof || error == asio::error::connection_reset;
        }
    }

    tcp::socket data(io);
    error_code error;
    data.open(tcp::v4(), error);
    if (!plan.sourceAddress.empty())
        data.bind(tcp::endpoint(asio::ip::make_address(plan.sourceAddress), 0), error);
    if (!error)
        error = Connect(loop, data, *session.dataTarget);
    if (error) {
        WriteReply(io_->loop, session.control, "425 Cannot open data connection\r\n");
        return;
    }
    // The default stopAfter is the largest size, so min picks the data size. With 100000 bytes,
    // stopAfter 70000 and chunk 65536, the writes are 65536 and 4464 bytes. The chunk must be
    // above zero or the loop would not advance.
    const std::size_t total = std::min(plan.stopAfter, plan.data.size());
    for (std::size_t sent = 0; sent < total && !error;) {
        const std::size_t size = std::min(plan.chunk, total - sent);
        error = Write(loop, data, asio::buffer(plan.data.data() + sent, size));
        if (!error) {
            sent += size;
            dataSent_ = sent;
        }
    }
    // Reached after a failed write too, so the client still gets its final reply when it closed
    // the data connection early.
    switch (plan.stop) {
    case FtpTransfer::Stop::CloseAll:
        // runSession() sees the closed control socket and ends the session.
        data.close(error);
        session.control.shutdown(tcp::socket::shutdown_both, error);
        session.control.close(error);
        return;
    case FtpTransfer::Stop::WaitForCommand:
        // Any command ends this wait, not just ABOR; it is recorded, and the final reply is its
        // only answer.
        if (!readCommand(session))
            return;
        WriteReply(io_->loop, session.control, plan.final);
        data.close(error);
        return;
    case FtpTransfer::Stop::CloseData:
        // In stream mode the close marks the end of the file, so it comes before the reply that
        // reports the transfer complete.
        data.close(error);
        WriteReply(io_->loop, session.control, plan.mergeReplies ? plan.preliminary + plan.final : plan.final);
        transferEnded_ = true;
        return;
    }
}

}  // namespace orbitrove::testing
