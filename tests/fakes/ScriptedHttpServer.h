#pragma once
// An HTTP server for tests on 127.0.0.1 with an ephemeral port. Each accepted connection plays
// the next reply of its table on the server's own thread, after the request's header block has
// arrived; every byte the client sent is recorded per connection.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orbitrove::testing {

struct HttpAction {
    enum class Kind { Send, Pause, Close, Reset, Hold, AwaitSignal, Repeat };
    Kind kind;
    std::string bytes;                    // Send
    std::chrono::milliseconds delay{0};   // Pause
    std::size_t times = 0;                // Repeat

    static HttpAction send(std::string bytes) { return {Kind::Send, std::move(bytes), {}}; }
    // Sends the bytes again and again, until the client goes: an endless reply without holding it.
    static HttpAction repeat(std::string bytes, std::size_t times) { return {Kind::Repeat, std::move(bytes), {}, times}; }
    static HttpAction pause(std::chrono::milliseconds delay) { return {Kind::Pause, {}, delay}; }
    // Closes gracefully (FIN); the same happens after the last action of every reply.
    static HttpAction close() { return {Kind::Close, {}, {}}; }
    // Closes with a reset (RST).
    static HttpAction reset() { return {Kind::Reset, {}, {}}; }
    // Keeps the connection open without a word until the server stops.
    static HttpAction hold() { return {Kind::Hold, {}, {}}; }
    // Waits until the test calls signal(): a test decides from inside the client's wait (its
    // pump) when the server goes on, instead of guessing with a delay.
    static HttpAction awaitSignal() { return {Kind::AwaitSignal, {}, {}}; }
};

struct HttpReply {
    std::vector<HttpAction> actions;
    // False: act at once after accepting, without waiting for the request.
    bool awaitRequest = true;

    HttpReply() = default;
    HttpReply(std::initializer_list<HttpAction> list) : actions(list) {}
    // A whole reply written at once, then a graceful close.
    static HttpReply raw(std::string bytes) { return HttpReply{HttpAction::send(std::move(bytes))}; }
    // Accepts and never answers.
    static HttpReply silent() { return HttpReply{HttpAction::hold()}; }
};

// A status line, the headers given and Content-Length, then the body.
std::string HttpResponse(int status, const std::string& reason, const std::string& body,
                         const std::vector<std::string>& headers = {});
// The same body in chunked coding, cut into chunks of chunkSize bytes.
std::string ChunkedResponse(int status, const std::string& reason, const std::string& body, std::size_t chunkSize);
// Pseudo-random bytes, the same for the same size.
std::string SampleBody(std::size_t size);

class ScriptedHttpServer {
public:
    explicit ScriptedHttpServer(std::vector<HttpReply> replies);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path = "/") const;

    // Lets one awaitSignal action go on.
    void signal();
    // Ends held connections and the accept loop, and waits for the thread.
    void stop();
    // Every byte each connection sent, in the order of the connections. Complete after stop().
    std::vector<std::string> requests();
    std::size_t connections();

private:
    struct Io;
    void run();
    void serve(Io& io, const HttpReply& reply, std::size_t index);
    // Reads until the header block's empty line; false when the client went or stop came.
    bool readRequest(Io& io, std::size_t index);
    // Records what the client has sent so far, without waiting for more.
    void drain(Io& io, std::size_t index);
    // Reads once, within the limit; false when nothing came.
    bool readOnce(Io& io, std::size_t index, std::optional<std::chrono::milliseconds> limit);
    bool send(Io& io, const std::string& bytes);

    std::vector<HttpReply> replies_;
    std::unique_ptr<Io> io_;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    bool stopped_ = false;
};

// A port on 127.0.0.1 that nobody listens on (bound, then released).
std::uint16_t UnusedLoopbackPort();

}  // namespace orbitrove::testing
