#pragma once
// The scripted servers' event loop: one Boost.Asio io_context run by the server's own thread,
// with waits written in order as if they blocked. Each wait starts one operation and runs the
// loop until that operation's handler has run; stop() (from any thread) ends every wait, the
// one under way and those after it, so a server thread never stays blocked in a socket call.
// Waits may also carry a time limit. The same code serves Linux and Windows.
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>

namespace orbitrove::testing {

class ServerLoop {
public:
    using error_code = boost::system::error_code;
    using Done = std::function<void(error_code)>;

    boost::asio::io_context& io() { return io_; }

    // Any thread.
    void stop() {
        boost::asio::post(io_, [this] { stopped_ = true; });
    }
    void post(std::function<void()> call) { boost::asio::post(io_, std::move(call)); }

    // Server thread only from here.
    bool stopped() const { return stopped_; }

    // start(done) begins one operation that calls done with its result. Runs until done was
    // called; a stop or the time limit first calls cancel, which must make the operation end.
    // operation_aborted after a stop or the limit.
    template <typename Start, typename Cancel>
    error_code await(Start start, Cancel cancel, std::optional<std::chrono::milliseconds> limit = std::nullopt) {
        if (stopped_)
            return boost::asio::error::operation_aborted;
        bool done = false;
        error_code result;
        start(Done([&](error_code error) {
            done = true;
            result = error;
        }));
        boost::asio::steady_timer timer(io_);
        bool timerDone = true;
        if (limit) {
            timerDone = false;
            timer.expires_after(*limit);
            timer.async_wait([&](error_code error) {
                timerDone = true;
                if (!error && !done)
                    cancel();
            });
        }
        while (!done && !stopped_)
            io_.run_one();
        if (!done) {
            cancel();
            while (!done)
                io_.run_one();
        }
        timer.cancel();
        while (!timerDone)
            io_.run_one();
        return result;
    }

    // Runs until ready() holds (true) or a stop comes (false).
    bool runUntil(const std::function<bool()>& ready) {
        while (!stopped_ && !ready())
            io_.run_one();
        return !stopped_;
    }

    // Waits for the delay; false when a stop came first.
    bool pause(std::chrono::milliseconds delay) {
        boost::asio::steady_timer timer(io_, delay);
        await([&](Done done) { timer.async_wait(done); }, [&] { timer.cancel(); });
        return !stopped_;
    }

private:
    boost::asio::io_context io_;
    // Waits block in run_one() until a handler comes, instead of finding the loop out of work.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{io_.get_executor()};
    bool stopped_ = false;
};

}  // namespace orbitrove::testing
