#include "download/net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

#include "download/net/SlicedIo.h"

namespace orbitrove::download::net {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// One progress event per block of at most this many bytes.
constexpr std::size_t kBlockSize = 8192;
// Bytes asked of the socket per read: fewer system calls per megabyte, each a cost of its own.
constexpr std::size_t kReadSize = 256 * 1024;
// Beast's default of 8 KiB turns away replies with long cookie or policy headers.
constexpr std::uint32_t kHeaderLimit = 64 * 1024;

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

std::int32_t ClampCount(std::uint64_t count) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

// A large body is advised into transparent huge pages where the system offers them: on some
// virtual machines the page fault of every 4 KiB costs more than receiving its bytes.
void AdviseHugePages(std::string& body) {
#ifdef __linux__
    constexpr std::uintptr_t kHugePage = 2u << 20;
    if (body.capacity() < 4 * kHugePage)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(body.data());
    const std::uintptr_t from = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (begin + body.capacity()) & ~(kHugePage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // advice only: failure is harmless
#else
    (void)body;
#endif
}

// Room for at least `wanted` bytes: doubling when the length is unknown, but never far past the
// body limit, which the parser enforces.
void MakeRoom(std::string& body, std::size_t wanted, std::uint64_t limit) {
    if (wanted <= body.capacity())
        return;
    std::size_t capacity = std::max<std::size_t>(wanted, 2 * body.capacity());
    capacity = std::max<std::size_t>(wanted, std::min<std::uint64_t>(capacity, limit));
    body.reserve(capacity);
    AdviseHugePages(body);
}

bool IsHttpCategory(const error_code& ec) {
    return ec.category() == http::make_error_code(http::error::end_of_stream).category();
}

// Sorts a failed operation into the two families: what the socket reports is socket level,
// what the reply's framing reports (premature close, limits, a malformed reply) is not.
[[noreturn]] void Fail(const error_code& ec, const std::string& context) {
    if (IsHttpCategory(ec)) {
        if (ec == http::error::end_of_stream || ec == http::error::partial_message)
            throw HttpProtocolError(context + ": the connection was closed before the reply was complete");
        if (ec == http::error::body_limit)
            throw HttpProtocolError(context + ": the reply body is larger than allowed");
        throw HttpProtocolError(context + ": " + ec.message());
    }
    throw HttpSocketError(context + ": " + ec.message());
}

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

HttpClient::HttpClient(ports::Pump& pump, ports::TransferEvents& events, NetTimeouts timeouts, std::uint64_t bodyLimit)
    : pump_(pump), events_(events), timeouts_(timeouts), bodyLimit_(bodyLimit) {}

HttpClient::~HttpClient() = default;

std::string HttpClient::get(const std::string& url) {
    const ParsedUrl parsed = ParseHttpUrl(url);
    const std::string request = BuildHttpRequest(parsed);
    const std::string where = parsed.host + ":" + std::to_string(parsed.port);

    asio::io_context io;
    SlicedIo sliced(io, pump_, timeouts_.slice);
    tcp::socket socket(io);
    auto closeSocket = [&socket] {
        error_code ignored;
        socket.close(ignored);
    };

    // Resolve and connect: the window waits for them, within their time limit.
    {
        tcp::resolver resolver(io);
        bool done = false;
        bool cancelled = false;
        error_code failure;
        resolver.async_resolve(parsed.host, std::to_string(parsed.port),
                               [&](const error_code& ec, const tcp::resolver::results_type& endpoints) {
                                   if (ec || cancelled) {
                                       failure = ec ? ec : asio::error::operation_aborted;
                                       done = true;
                                       return;
                                   }
                                   asio::async_connect(socket, endpoints,
                                                       [&](const error_code& connectEc, const tcp::endpoint&) {
                                                           failure = connectEc;
                                                           done = true;
                                                       });
                               });
        const WaitOutcome outcome = sliced.waitBlocking(done, timeouts_.connect, [&] {
            cancelled = true;
            resolver.cancel();
            closeSocket();
        });
        if (outcome == WaitOutcome::Expired)
            throw HttpSocketError("Connecting to " + where + ": time limit expired");
        if (failure)
            Fail(failure, "Connecting to " + where);
    }

    // Every wait for the server is limited: an expiry closes the socket and is socket level.
    auto await = [&](bool& done, const char* waitingFor) {
        if (sliced.waitPumping(done, timeouts_.idle, closeSocket) == WaitOutcome::Expired)
            throw HttpSocketError(std::string("No ") + waitingFor + " from " + where + " within the time limit");
    };

    {
        bool done = false;
        error_code failure;
        asio::async_write(socket, asio::buffer(request), [&](const error_code& ec, std::size_t) {
            failure = ec;
            done = true;
        });
        await(done, "progress sending the request");
        if (failure)
            Fail(failure, "Sending to " + where);
        pump_.pump();
    }

    boost::beast::flat_buffer buffer;
    buffer.reserve(kReadSize);
    http::response_parser<http::buffer_body> parser;
    parser.header_limit(kHeaderLimit);
    parser.body_limit(bodyLimit_);

    // One step of the parser: it takes what the buffer holds, and only when that is not enough
    // does the socket get a read. Parsing buffered bytes directly, not as an operation of the
    // io_context, spares a poll of the system per block. need_buffer (the block is full) is no
    // failure; an end of stream is told to the parser as Beast's own reads do.
    auto step = [&](const char* waitingFor) -> error_code {
        error_code ec;
        if (buffer.size() > 0) {
            buffer.consume(parser.put(buffer.data(), ec));
            if (ec != http::error::need_more)
                return ec == http::error::need_buffer ? error_code{} : ec;
        }
        bool done = false;
        error_code failure;
        std::size_t received = 0;
        socket.async_read_some(buffer.prepare(kReadSize), [&](const error_code& readEc, std::size_t n) {
            failure = readEc;
            received = n;
            done = true;
        });
        await(done, waitingFor);
        buffer.commit(received);
        if (failure == asio::error::eof) {
            if (!parser.got_some())
                return http::error::end_of_stream;
            parser.put_eof(ec);
            return ec;
        }
        return failure;
    };

    while (!parser.is_header_done()) {
        if (const error_code failure = step("reply"))
            Fail(failure, "Reading the reply from " + where);
        pump_.pump();
    }

    // The body, also of a failing status, as one transfer whatever its framing.
    const auto declared = parser.content_length();
    std::string body;
    if (declared)
        MakeRoom(body, static_cast<std::size_t>(*declared), bodyLimit_);
    parser.eager(true);
    events_.workBegin(declared ? ClampCount(*declared) : 0);
    try {
        char block[kBlockSize];
        std::uint64_t total = 0;
        while (!parser.is_done()) {
            parser.get().body().data = block;
            parser.get().body().size = sizeof block;
            const error_code failure = step("data");
            const std::size_t received = sizeof block - parser.get().body().size;
            if (received > 0) {
                MakeRoom(body, body.size() + received, bodyLimit_);
                body.append(block, received);
                total += received;
                events_.work(ClampCount(total));
            }
            if (failure)
                Fail(failure, "Reading the reply from " + where);
            if (received > 0)
                pump_.pump();
        }
    } catch (...) {
        events_.workEnd();
        throw;
    }
    events_.workEnd();
    closeSocket();

    const auto& reply = parser.get();
    const int status = reply.result_int();
    if (status / 100 == 2 && reply.find(http::field::location) == reply.end())
        return body;
    HttpProtocolError error("HTTP/1.1 " + std::to_string(status) + " " + std::string(reply.reason()));
    error.status = status;
    throw error;
}

}  // namespace orbitrove::download::net
