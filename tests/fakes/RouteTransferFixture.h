#pragma once
// What the transfer tests of every platform share: a body the routes serve, a sink that keeps
// what arrives, and a fixture that fetches from the route script (RouteScript.h) with generous
// limits, skipping when there is no route script.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "RouteScript.h"
#include "update/Transfer.h"

namespace orbitrove::testing {

// 1 KiB of text, what the route script's catalogue routes serve.
inline const std::string kRouteBody = [] {
    std::string body;
    for (int i = 0; i < 64; ++i)
        body += "hello catalogue\n";
    return body;
}();

struct StringSink : update::BodyWriter {
    void write(const char* data, std::size_t size) override { body.append(data, size); }
    void finish() override { finished = true; }
    std::string body;
    bool finished = false;
};

class RouteTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = RouteScriptBase();
        if (base_.empty())
            GTEST_SKIP() << "no route script: python3 is missing, or under Wine ORBITROVE_TEST_HTTP_URL is not set "
                            "(run through scripts/test-windows.sh)";
        options.connectTimeoutSeconds = 10;
        options.deadline = std::chrono::seconds(60);
    }
    std::string url(const std::string& path) const { return base_ + path; }
    update::TransferResult fetch(const std::string& path, const update::TransferRequest& conditions = {}) {
        update::TransferRequest request = conditions;
        request.url = url(path);
        return update::FetchOverHttp(request, options, sink);
    }

    std::string base_;
    update::NetworkOptions options;
    StringSink sink;
};

}  // namespace orbitrove::testing
