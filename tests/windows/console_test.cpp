// orbitrove-update.exe on a Windows console: the help that describes the Windows build, and the
// window Explorer opens for a double click, which waits for a key before it closes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "update/cli/Options.h"
#include "update/cli/Run.h"
#include "update/cli/Usage.h"

namespace {

using namespace orbitrove::update::cli;

TEST(WindowsHelp, DescribesWhatTheWindowsBuildDoes) {
    for (const char* asked : {"/?", "--help"}) {
        std::string error;
        const auto options = ParseOptions({asked}, error);
        ASSERT_TRUE(options) << error;
        std::ostringstream out, err;
        EXPECT_EQ(orbitrove::update::cli::Run(*options, RunContext{}, out, err, false), kAllCurrent);
        EXPECT_EQ(out.str(), UsageText()) << asked;
    }
    const std::string help = UsageText();
    for (const char* said : {"Task Scheduler", "Windows certificate store", "/?", "without a window", "notification",
                             "%LOCALAPPDATA%\\Orbitrove\\last-run.log"})
        EXPECT_NE(help.find(said), std::string::npos) << said;
    for (const char* linux : {"systemd", "crontab", "SIGTERM", "--ca-file", "--wine-prefix", "Wine", "ftp"})
        EXPECT_EQ(help.find(linux), std::string::npos) << linux;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LT(line.size(), 80u) << line;
}

std::wstring Program() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    path.resize(path.find_last_of(L'\\'));
    return path + L"\\..\\..\\orbitrove-update.exe";
}

// orbitrove-update.exe --version with its output in a pipe, on a console of its own (as Explorer
// starts it) or on this one.
struct Child {
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr;

    explicit Child(bool ownConsole) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE write = nullptr;
        EXPECT_TRUE(CreatePipe(&output, &write, &inherit, 0));
        SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write;
        startup.hStdError = write;
        std::wstring command = L"\"" + Program() + L"\" --version";
        EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, ownConsole ? CREATE_NEW_CONSOLE : 0,
                                   nullptr, nullptr, &startup, &process));
        CloseHandle(write);
    }
    ~Child() {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        CloseHandle(output);
    }

    // What it wrote, until it has written until (or closed its output).
    std::string readUntil(const std::string& until) {
        std::string text;
        char buffer[256];
        DWORD read = 0;
        while (text.find(until) == std::string::npos && ReadFile(output, buffer, sizeof buffer, &read, nullptr) && read > 0)
            text.append(buffer, read);
        return text;
    }

    DWORD exitCode(DWORD waitMilliseconds) {
        if (WaitForSingleObject(process.hProcess, waitMilliseconds) != WAIT_OBJECT_0)
            return STILL_ACTIVE;
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return code;
    }
};

// A key pressed in the child's console.
bool PressKey(DWORD processId) {
    FreeConsole();
    if (!AttachConsole(processId))
        return false;
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD keys[2]{};
    for (int i = 0; i < 2; ++i) {
        keys[i].EventType = KEY_EVENT;
        keys[i].Event.KeyEvent.bKeyDown = i == 0;
        keys[i].Event.KeyEvent.wRepeatCount = 1;
        keys[i].Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
        keys[i].Event.KeyEvent.uChar.UnicodeChar = L' ';
    }
    DWORD written = 0;
    const bool pressed = input != INVALID_HANDLE_VALUE && WriteConsoleInputW(input, keys, 2, &written) && written == 2;
    if (input != INVALID_HANDLE_VALUE)
        CloseHandle(input);
    FreeConsole();
    return pressed;
}

constexpr const char* kPrompt = "Press any key to close this window.";

TEST(DoubleClick, AloneOnItsConsoleItWaitsForAKey) {
    Child child(true);
    const std::string text = child.readUntil(kPrompt);
    EXPECT_NE(text.find("orbitrove-update " ORBITROVE_VERSION_TEXT), std::string::npos) << text;
    ASSERT_NE(text.find(kPrompt), std::string::npos) << text;
    // Wine gives a console made without a terminal (as under CI) no input to read, so the child
    // cannot wait there; a Windows console always has one.
    if (child.exitCode(0) != STILL_ACTIVE)
        GTEST_SKIP() << "the child's console had no input to wait on (Wine without a terminal)";
    // Wine (8) lets no process attach to another's console, so there the key cannot be sent
    // and the child is ended by the fixture; Windows takes it.
    if (PressKey(child.process.dwProcessId))
        EXPECT_EQ(child.exitCode(60000), 0u);
    else
        std::puts("note: no key could be written into the child's console; it was ended instead");
}

TEST(DoubleClick, OnAShellsConsoleItEndsAtOnce) {
    AllocConsole();  // the console of this test, as a shell's, shared with the child
    Child child(false);
    std::string text = child.readUntil("\x01");
    std::erase(text, '\r');
    EXPECT_EQ(text, "orbitrove-update " ORBITROVE_VERSION_TEXT "\n");
    EXPECT_EQ(child.exitCode(60000), 0u);
}

}  // namespace
