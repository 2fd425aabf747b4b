#include "support/UiTest.h"

#include <stdexcept>
#include <utility>

namespace orbitrove::testing {

namespace {

// Built on first use: the files' static initialisers run in no set order.
std::map<std::string, UiTestFactory>& Tests() {
    static std::map<std::string, UiTestFactory> tests;
    return tests;
}

}  // namespace

bool RegisterUiTest(const std::string& name, UiTestFactory make) {
    if (!Tests().emplace(name, std::move(make)).second)
        throw std::logic_error("two widget tests named " + name);
    return true;
}

const std::map<std::string, UiTestFactory>& RegisteredUiTests() { return Tests(); }

}  // namespace orbitrove::testing
