/*
 * Turns WinHTTP's asynchronous calls into blocking steps that can be given up on time. Each step
 * clears the shared state, starts one WinHTTP call and waits in short slices until the callback
 * reports a result, the step's limit passes or the fetch's deadline object asks to stop. Steps run
 * one at a time, in WinHTTP's order: send, receiveHeader, then queryAvailable and read. A step
 * that is given up closes the handle, after which further steps fail with ERROR_INVALID_HANDLE.
 */
#include "update/windows/AsyncRequest.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace orbitrove::update {

namespace {
// How often a wait looks at the deadline and the interruption flag, a plain flag a signal
// handler sets.
constexpr std::chrono::milliseconds kSlice(50);
constexpr DWORD kBufferSize = 256 * 1024;
}  // namespace

// Shared by the waiting thread and WinHTTP's callbacks; the callbacks hold it until the
// request's handle is gone, so a step left behind still has its event and buffer to write to.
struct AsyncRequest::State {
    State() : event(CreateEventW(nullptr, TRUE, FALSE, nullptr)), buffer(kBufferSize) {}
    ~State() {
        if (event)
            CloseHandle(event);
    }
    void finish(StepResult::Kind kind, DWORD bytes, DWORD error) {
        {
            std::lock_guard lock(mutex);
            finished = true;
            result = StepResult{kind, bytes, error};
        }
        // Signalled after the result is stored and the lock released, so the woken thread finds
        // finished set and does not block on the mutex.
        SetEvent(event);
    }

    void sent() {
        std::lock_guard lock(mutex);
        sentAt = FetchDeadline::Clock::now();
    }

    HANDLE event;
    std::mutex mutex;
    std::optional<FetchDeadline::Clock::time_point> sentAt;  // the request went out
    bool finished = false;
    StepResult result;
    std::vector<char> buffer;
};

namespace {

using Holder = std::shared_ptr<AsyncRequest::State>;

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    auto* holder = reinterpret_cast<Holder*>(context);
    if (!holder)
        return;
    AsyncRequest::State& state = **holder;
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_REQUEST_SENT:
        // Only notes the time and does not end the step: the send is over at SENDREQUEST_COMPLETE.
        state.sent();
        break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        state.finish(StepResult::Done, 0, 0);
        break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        state.finish(StepResult::Done, info ? *static_cast<DWORD*>(info) : 0, 0);
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        // For a finished read the byte count comes in length, as info points to the data; for
        // DATA_AVAILABLE info points to the count.
        state.finish(StepResult::Done, length, 0);
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        state.finish(StepResult::Failed, 0, info ? DWORD(static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError) : 0);
        break;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        // This may free the State as well, so nothing may touch state after it.
        delete holder;  // the last callback of the request
        break;
    default:
        break;
    }
}

}  // namespace

AsyncRequest::AsyncRequest(HINTERNET request, const FetchDeadline& deadline)
    : handle_(request), deadline_(deadline), state_(std::make_shared<State>()) {
    // A shared_ptr on the heap, as the context is a bare integer. Once the callback is installed,
    // HANDLE_CLOSING deletes it, which is why the HANDLES flag is needed.
    auto* holder = new Holder(state_);
    context_ = reinterpret_cast<DWORD_PTR>(holder);
    if (!state_->event || !WinHttpSetOption(handle_, WINHTTP_OPTION_CONTEXT_VALUE, &context_, sizeof context_) ||
        WinHttpSetStatusCallback(handle_, OnStatus, WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES |
                                                               WINHTTP_CALLBACK_FLAG_SEND_REQUEST,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
        // No callback is installed here, so the holder is freed by hand. The null state_ makes
        // later steps fail, while the destructor still closes the handle.
        delete holder;
        context_ = 0;
        state_.reset();
    }
}

AsyncRequest::~AsyncRequest() {
    if (handle_)
        WinHttpCloseHandle(handle_);
}

template <typename Start, typename Until>
StepResult AsyncRequest::step(Start start, Until until) {
    if (!handle_ || !state_)
        return StepResult{StepResult::Failed, 0, ERROR_INVALID_HANDLE};
    {
        std::lock_guard lock(state_->mutex);
        state_->finished = false;
    }
    // Both resets come before start(): the callback may run before it returns, and a later reset
    // would wipe out its result.
    ResetEvent(state_->event);
    if (!start())
        return StepResult{StepResult::Failed, 0, GetLastError()};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until() - FetchDeadline::Clock::now());
        // With 120 ms left the waits are about 50, 50 and 20 ms. The 1 ms floor covers a remainder
        // that is negative or rounds down to zero.
        const auto slice = std::clamp(std::min({kSlice, left, deadline_.remaining()}), std::chrono::milliseconds(1), kSlice);
        if (WaitForSingleObject(state_->event, DWORD(slice.count())) == WAIT_OBJECT_0) {
            std::lock_guard lock(state_->mutex);
            if (state_->finished)
                return state_->result;
        }
        const bool stopped = !deadline_.stopReason().empty();
        if (stopped || FetchDeadline::Clock::now() >= until()) {
            // Left behind: Windows cancels it now; Wine lets it run to its socket's end.
            WinHttpCloseHandle(handle_);
            // Keeps the destructor from closing the handle a second time.
            handle_ = nullptr;
            return StepResult{stopped ? StepResult::Stopped : StepResult::TooLong, 0, 0};
        }
    }
}

// The moment a limit runs from: when the request went out, else start.
FetchDeadline::Clock::time_point AsyncRequest::sentOr(FetchDeadline::Clock::time_point start) const {
    std::lock_guard lock(state_->mutex);
    return state_->sentAt.value_or(start);
}

bool AsyncRequest::requestSent() const {
    std::lock_guard lock(state_->mutex);
    return state_->sentAt.has_value();
}

StepResult AsyncRequest::send(std::chrono::milliseconds connect, std::chrono::milliseconds header) {
    const auto start = FetchDeadline::Clock::now();
    // The context again: the send sets the handle's context to it.
    return step(
        [&] {
            return WinHttpSendRequest(handle_, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, context_);
        },
        [&] { return requestSent() ? sentOr(start) + header : start + connect; });
}

StepResult AsyncRequest::receiveHeader(std::chrono::milliseconds header) {
    const auto start = FetchDeadline::Clock::now();
    // Time since the request went out counts: called 10 s after that with a 60 s limit, it has 50
    // s left.
    return step([&] { return WinHttpReceiveResponse(handle_, nullptr); }, [&] { return sentOr(start) + header; });
}

StepResult AsyncRequest::queryAvailable(std::chrono::milliseconds limit) {
    const auto until = FetchDeadline::Clock::now() + limit;
    return step([&] { return WinHttpQueryDataAvailable(handle_, nullptr); }, [&] { return until; });
}

StepResult AsyncRequest::read(DWORD wanted, std::chrono::milliseconds limit) {
    // Asking for 1,000,000 bytes reads at most 262,144; the result's byte count tells how much of
    // the buffer is valid, and 0 means the reply has ended.
    const DWORD size = std::min(wanted, kBufferSize);
    const auto until = FetchDeadline::Clock::now() + limit;
    return step([&] { return WinHttpReadData(handle_, state_->buffer.data(), size, nullptr); }, [&] { return until; });
}

// The next read overwrites these bytes, so use or copy them first. The request must have been set
// up, as state_ is not checked here.
const char* AsyncRequest::buffer() const { return state_->buffer.data(); }

DWORD AsyncRequest::bufferSize() const { return kBufferSize; }

}  // namespace orbitrove::update
