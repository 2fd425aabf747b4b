#include "download/net/HttpClient.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <limits>
#include <optional>


#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>

#include "download/net/HttpReplyReader.h"
#include "download/net/SlicedIo.h"
#include "download/net/TransferScope.h"

namespace orbitrove::download::net {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Blanks and 8-bit bytes cannot stand in a request line as they are.
std::string EncodeTarget(const std::string& raw) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(raw.size());
    for (const char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c >= 0x80) {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        } else {
            encoded += ch;
        }
    }
    return encoded;
}

bool IsHttpCategory(const error_code& ec) {
    return ec.category() == http::make_error_code(http::error::end_of_stream).category();
}

// Sorts a failed operation into the two families: what the socket reports is socket level,
// what the reply's framing reports is not.
[[noreturn]] void Fail(const error_code& ec, const std::string& context) {
    if (IsHttpCategory(ec))
        throw HttpProtocolError(context + ": " + ec.message());
    throw HttpSocketError(context + ": " + ec.message());
}

using Clock = std::chrono::steady_clock;

// The speed floor as a socket-level expiry: bytes are counted in windows of lowSpeedTime, and a
// window that ends before lowSpeedBytes have arrived ends the fetch, however often a byte drips in.
class SpeedFloor {
public:
    explicit SpeedFloor(const NetTimeouts& timeouts)
        : time_(timeouts.lowSpeedTime), bytes_(timeouts.lowSpeedBytes), start_(Clock::now()) {}

    // The longest the next wait may last: the idle limit, or less when the window closes first.
    std::chrono::milliseconds limit(std::chrono::milliseconds idle) const {
        if (bytes_ == 0)
            return idle;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(start_ + time_ - Clock::now());
        return std::max(std::chrono::milliseconds(0), std::min(idle, left));
    }
    bool windowOver() const { return bytes_ > 0 && Clock::now() >= start_ + time_; }
    void received(std::size_t count) {
        count_ += count;
        if (count_ >= bytes_) {
            count_ = 0;
            start_ = Clock::now();
        }
    }

private:
    std::chrono::milliseconds time_;
    std::uint64_t bytes_;
    Clock::time_point start_;
    std::uint64_t count_ = 0;
};

}  // namespace

ParsedUrl ParseHttpUrl(const std::string& url) {
    for (const char ch : url)
        if (IsControl(static_cast<unsigned char>(ch)))
            throw HttpProtocolError("The URL contains a control character");

    std::string text = url;
    std::replace(text.begin(), text.end(), '\\', '/');
    if (const auto hash = text.find('#'); hash != std::string::npos)
        text.erase(hash);

    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    if (lower(text.substr(0, 5)) != "http:")
        throw HttpProtocolError("Not an http URL: " + url);
    std::size_t pos = 5;
    for (int slash = 0; slash < 2 && pos < text.size() && text[pos] == '/'; ++slash)
        ++pos;

    std::size_t authorityEnd = text.find_first_of("/?", pos);
    if (authorityEnd == std::string::npos)
        authorityEnd = text.size();
    std::string authority = text.substr(pos, authorityEnd - pos);
    const std::string rest = text.substr(authorityEnd);
    // Credentials in the URL are never sent.
    if (const auto at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);

    ParsedUrl parsed;
    std::string portText;
    bool portSeparator = false;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos)
            throw HttpProtocolError("Bad host in URL: " + url);
        parsed.host = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                throw HttpProtocolError("Bad host in URL: " + url);
            portSeparator = true;
            portText = after.substr(1);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string::npos) {
        parsed.host = authority.substr(0, colon);
        portSeparator = true;
        portText = authority.substr(colon + 1);
    } else {
        parsed.host = authority;
    }
    if (parsed.host.empty() || parsed.host.find(' ') != std::string::npos)
        throw HttpProtocolError("Bad host in URL: " + url);

    if (portSeparator && !portText.empty()) {
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(),
                                                [](char c) { return c >= '0' && c <= '9'; }))
            throw HttpProtocolError("Bad port in URL: " + url);
        const int port = std::stoi(portText);
        if (port < 1 || port > 65535)
            throw HttpProtocolError("Bad port in URL: " + url);
        parsed.port = static_cast<std::uint16_t>(port);
        parsed.portGiven = true;
    }

    if (rest.empty())
        parsed.target = "/";
    else if (rest.front() == '?')
        parsed.target = "/" + rest;
    else
        parsed.target = rest;
    parsed.target = EncodeTarget(parsed.target);
    return parsed;
}

std::string BuildHttpRequest(const ParsedUrl& url) {
    std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
    if (url.portGiven && url.port != 80)
        host += ":" + std::to_string(url.port);
    return "GET " + url.target + " HTTP/1.1\r\n"
           "Host: " + host + "\r\n"
           "Accept: text/html, */*\r\n"
           "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
           "\r\n";
}

// One fetch's connection: the steps of a GET, each waiting through the sliced waits.
class HttpClient::Exchange {
public:
    Exchange(HttpClient& client, const ParsedUrl& url)
        : client_(client),
          url_(url),
          where_(url.host + ":" + std::to_string(url.port)),
          sliced_(io_, client.pump_, client.timeouts_.slice),
          floor_(client.timeouts_) {}
    ~Exchange() { close(); }

    // Resolve and connect: the window waits for them, within their time limit.
    void connect() {
        tcp::resolver resolver(io_);
        bool done = false;
        bool cancelled = false;
        error_code failure;
        resolver.async_resolve(url_.host, std::to_string(url_.port),
                               [&](const error_code& ec, const tcp::resolver::results_type& endpoints) {
                                   if (ec || cancelled) {
                                       failure = ec ? ec : asio::error::operation_aborted;
                                       done = true;
                                       return;
                                   }
                                   asio::async_connect(socket_, endpoints,
                                                       [&](const error_code& connectEc, const tcp::endpoint&) {
                                                           failure = connectEc;
                                                           done = true;
                                                       });
                               });
        if (sliced_.wait([&] { return done; }, client_.timeouts_.connect, Pumping::No) != WaitOutcome::Done) {
            sliced_.settle([&] {
                cancelled = true;
                resolver.cancel();
                close();
            });
            throw HttpSocketError("Connecting to " + where_ + ": time limit expired");
        }
        if (failure)
            Fail(failure, "Connecting to " + where_);
        floor_ = SpeedFloor(client_.timeouts_);
    }

    void send(const std::string& request) {
        bool done = false;
        error_code failure;
        asio::async_write(socket_, asio::buffer(request), [&](const error_code& ec, std::size_t) {
            failure = ec;
            done = true;
        });
        await(done, "progress sending the request");
        if (failure)
            Fail(failure, "Sending to " + where_);
        client_.pump_.pump();
    }

    // Reads until the final reply's header is complete; informational replies are skipped.
    void readHeader() {
        while (step() != HttpReplyReader::Step::Header)
            client_.pump_.pump();
    }

    // The body, also of a failing status, as one transfer whatever its framing: one progress event
    // and one pump per block. Each block goes to sink, when there is one, before its event.
    void readBody(BodySink* sink) {
        const auto declared = reader_.contentLength();
        TransferScope transfer(client_.events_, declared ? TransferScope::Clamp(*declared) : 0);
        for (;;) {
            const HttpReplyReader::Step next = step();
            if (next == HttpReplyReader::Step::Done)
                break;
            if (sink)
                sink->write(reader_.lastBlockData());
            transfer.progress(reader_.received());
            client_.pump_.pump();
        }
        transfer.end();
    }

    const HttpReplyReader& reply() const { return reader_; }

    void close() noexcept {
        error_code ignored;
        socket_.close(ignored);
    }

private:
    // Every wait for the server is limited by the idle time and the speed floor: an expiry closes
    // the socket and is socket level.
    void await(bool& done, const char* waitingFor) {
        if (sliced_.wait([&] { return done; }, floor_.limit(client_.timeouts_.idle), Pumping::Yes) == WaitOutcome::Done)
            return;
        const bool tooSlow = floor_.windowOver();
        sliced_.settle([this] { close(); });
        if (tooSlow)
            throw HttpSocketError("The reply from " + where_ + " arrives slower than the least speed allowed");
        throw HttpSocketError(std::string("No ") + waitingFor + " from " + where_ + " within the time limit");
    }

    // One step of the reader: it takes what is buffered, and only when that is not enough does
    // the socket get a read. Parsing buffered bytes directly, not as an operation of the
    // io_context, spares a poll of the system per block.
    HttpReplyReader::Step step() {
        try {
            for (;;) {
                const HttpReplyReader::Step next = reader_.next();
                if (next != HttpReplyReader::Step::NeedBytes)
                    return next;
                receive();
            }
        } catch (const HttpProtocolError& error) {
            throw HttpProtocolError("Reading the reply from " + where_ + ": " + error.what());
        }
    }

    void receive() {
        bool done = false;
        error_code failure;
        std::size_t received = 0;
        socket_.async_read_some(reader_.readSpace(), [&](const error_code& ec, std::size_t n) {
            failure = ec;
            received = n;
            done = true;
        });
        await(done, reader_.received() > 0 ? "data" : "reply");
        reader_.commit(received);
        floor_.received(received);
        if (failure == asio::error::eof)
            reader_.endOfStream();
        else if (failure)
            Fail(failure, "Reading the reply from " + where_);
    }

    HttpClient& client_;
    const ParsedUrl& url_;
    std::string where_;
    asio::io_context io_;
    tcp::socket socket_{io_};
    SlicedIo sliced_;
    SpeedFloor floor_;
    HttpReplyReader reader_{client_.bodyLimit_};
};

HttpClient::HttpClient(ports::Pump& pump, ports::TransferEvents& events, NetTimeouts timeouts, std::uint64_t bodyLimit)
    : pump_(pump), events_(events), timeouts_(timeouts), bodyLimit_(bodyLimit) {}

HttpClient::~HttpClient() = default;

namespace {

class StringSink : public BodySink {
public:
    void write(std::string_view block) override { body.append(block); }
    std::string body;
};

}  // namespace

std::string HttpClient::get(const std::string& url) {
    StringSink sink;
    get(url, sink);
    return std::move(sink.body);
}

void HttpClient::get(const std::string& url, BodySink& sink) {
    const ParsedUrl parsed = ParseHttpUrl(url);
    Exchange exchange(*this, parsed);
    exchange.connect();
    exchange.send(BuildHttpRequest(parsed));
    exchange.readHeader();
    const HttpReplyReader& reply = exchange.reply();
    const int status = reply.status();
    const bool accepted = status / 100 == 2 && !reply.hasLocation();
    exchange.readBody(accepted ? &sink : nullptr);
    exchange.close();
    if (accepted)
        return;
    HttpProtocolError error("HTTP/1.1 " + std::to_string(status) + " " + reply.reason());
    error.status = status;
    throw error;
}

}  // namespace orbitrove::download::net
