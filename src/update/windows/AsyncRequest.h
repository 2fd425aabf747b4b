#pragma once
// A WinHTTP request in asynchronous mode. Each step is started and then waited for in short
// slices that look at the fetch's deadline and interruption, so that nothing the server does or
// leaves undone holds the run: a step that is stopped leaves the request behind, its handle
// closed, instead of waiting it out. Wine ends a blocked step only when its socket does, so
// what WinHTTP still does for it afterwards must not touch anything of ours but the shared
// state, which the last callback frees.
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "update/windows/FetchDeadline.h"

namespace orbitrove::update {

// How a step ended.
struct StepResult {
    enum Kind {
        Done,      // bytes: what the step reports (available or read), else 0
        Failed,    // error: WinHTTP's code
        TooLong,   // the step's own time limit passed
        Stopped,   // the deadline or the interruption; FetchDeadline::stopReason() says which
    } kind = Done;
    DWORD bytes = 0;
    DWORD error = 0;
};

class AsyncRequest {
public:
    // Takes the request handle, opened in an asynchronous session. False from valid() when its
    // callback could not be set; the handle is closed then all the same.
    AsyncRequest(HINTERNET request, const FetchDeadline& deadline);
    ~AsyncRequest();
    AsyncRequest(const AsyncRequest&) = delete;
    AsyncRequest& operator=(const AsyncRequest&) = delete;

    bool valid() const { return state_ != nullptr; }
    HINTERNET handle() const { return handle_; }

    // Each waits for its step at most `limit` (and never past the deadline). Sending has two
    // limits: reaching the server and sending the request within `connect`, the reply header
    // within `header` of the request having gone out. Wine reads the reply header before it
    // reports the send complete, Windows when asked for it: the header's limit runs from the same
    // moment in both steps. requestSent() tells which limit a TooLong send ran into.
    StepResult send(std::chrono::milliseconds connect, std::chrono::milliseconds header);
    StepResult receiveHeader(std::chrono::milliseconds header);
    bool requestSent() const;
    StepResult queryAvailable(std::chrono::milliseconds limit);
    // Reads up to `wanted` bytes (at most bufferSize()) into buffer().
    StepResult read(DWORD wanted, std::chrono::milliseconds limit);
    const char* buffer() const;
    DWORD bufferSize() const;

    struct State;

private:
    template <typename Start, typename Until>
    StepResult step(Start start, Until until);
    FetchDeadline::Clock::time_point sentOr(FetchDeadline::Clock::time_point start) const;

    HINTERNET handle_;
    DWORD_PTR context_ = 0;  // what the callbacks get: their hold on state_
    const FetchDeadline& deadline_;
    std::shared_ptr<State> state_;
};

}  // namespace orbitrove::update
