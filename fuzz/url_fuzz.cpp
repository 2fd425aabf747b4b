// The HTTP URL reader on any text: it accepts or throws HttpProtocolError, nothing else; and an
// accepted URL makes a request head of exactly its request line and three header lines, so no
// byte of a URL from the settings can add a header, a second request or a blank in the target.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "download/net/HttpClient.h"

using namespace orbitrove::download::net;
using orbitrove::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParsedUrl url;
    try {
        url = ParseHttpUrl(text);
    } catch (const HttpProtocolError&) {
        return 0;
    }
    Require(!url.host.empty(), "a host");
    Require(!url.target.empty() && url.target.front() == '/', "the target starts with /");
    for (const char c : url.target) {
        const auto byte = static_cast<unsigned char>(c);
        Require(byte > 0x20 && byte < 0x7F, "the target holds only visible ASCII");
    }

    const std::string request = BuildHttpRequest(url);
    std::size_t lines = 0;
    for (std::size_t i = 0; i < request.size(); ++i) {
        const char c = request[i];
        Require(c != '\0', "no NUL in the request");
        if (c == '\r') {
            Require(i + 1 < request.size() && request[i + 1] == '\n', "CR only before LF");
            ++lines;
        } else if (c == '\n') {
            Require(i > 0 && request[i - 1] == '\r', "LF only after CR");
        }
    }
    Require(lines == 5, "request line, Host, Accept, User-Agent and the blank line");
    Require(request.rfind("GET " + url.target + " HTTP/1.1\r\nHost: ", 0) == 0, "the request line comes first");
    Require(request.size() >= 4 && request.compare(request.size() - 4, 4, "\r\n\r\n") == 0, "the head ends once");
    return 0;
}
