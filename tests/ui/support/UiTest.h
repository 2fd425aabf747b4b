#pragma once
// The widget tests are one program: each file registers its test object under its class name,
// and the program runs the one its first argument names (ctest passes it), set up as QTEST_MAIN
// sets up a program of one test.
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orbitrove::testing {

using UiTestFactory = std::function<std::unique_ptr<QObject>()>;

// Returns true, so that a file registers with a static initialiser.
bool RegisterUiTest(const std::string& name, UiTestFactory make);
const std::map<std::string, UiTestFactory>& RegisteredUiTests();

}  // namespace orbitrove::testing

#define ORBITROVE_UI_TEST(TestClass)                                                      \
    [[maybe_unused]] const bool registered##TestClass = ::orbitrove::testing::RegisterUiTest( \
        #TestClass, [] { return std::unique_ptr<QObject>(new TestClass); });
