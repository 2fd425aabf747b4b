#pragma once
// Processes the window's pending events from inside a blocking network call.
#include <functional>

namespace orbitrove::ports {

class Pump {
public:
    virtual ~Pump() = default;
    virtual void pump() = 0;
};

class NoPump : public Pump {
public:
    void pump() override {}
};

// A pump that runs a callback: tests use it to act from inside a waiting call.
class CallbackPump : public Pump {
public:
    explicit CallbackPump(std::function<void()> callback) : callback_(std::move(callback)) {}
    void pump() override { if (callback_) callback_(); }

private:
    std::function<void()> callback_;
};

}  // namespace orbitrove::ports
