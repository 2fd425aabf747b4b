// The widget tests' program: `ui_tests <TestClass> [Qt Test options]` runs one file's tests, with
// the application QTEST_MAIN would make for it.
#include <QApplication>
#include <QtTest>
#include <cstdio>
#include <vector>

#include "support/UiTest.h"

int main(int argc, char** argv) {
    const auto& tests = orbitrove::testing::RegisteredUiTests();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "usage: %s <test> [Qt Test options]; the tests:\n", argv[0]);
        for (const auto& [name, make] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // Qt Test reads the options that follow the test's name.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    QApplication application(count, arguments.data());
    application.setAttribute(Qt::AA_Use96Dpi, true);
    const auto object = test->second();
    return QTest::qExec(object.get(), count, arguments.data());
}
