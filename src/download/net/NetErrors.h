#pragma once
// The failures of the two clients, in the families their fetches sort them into.
#include <stdexcept>

namespace orbitrove::download::net {

// Every failure of an HTTP fetch.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Socket level: resolve, refused, reset, network down, a time limit, a transfer below the speed floor.
class HttpSocketError : public HttpError {
public:
    using HttpError::HttpError;
};
// Everything else: a status other than 2xx, a redirect, a premature close, a bad URL, a body over
// the limit, a reply that cannot be read.
class HttpProtocolError : public HttpError {
public:
    using HttpError::HttpError;
    int status = 0;
};

// The one FTP network failure: resolve, connect, a time limit, an unexpected or malformed reply,
// a closed connection. A local file error is never one (fs::FileError).
class FtpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orbitrove::download::net
