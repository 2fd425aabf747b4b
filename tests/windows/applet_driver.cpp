// Drives orbitrove.exe from outside, as a user and a screen reader would: starts it, finds its
// window by process id, acts through messages and accessibility, and waits for final states.
//
//   orbitrove_applet_driver <orbitrove.exe> <step>...
//
// Steps run in order on one start of the applet; each prints "ok <what>" or "FAIL <what>: why".
//   size=<pixels>      the window is that many pixels square (500 at 96 dpi)
//   startup=<log>      the status log reads <log> once the window shows ("\n" for line breaks)
//   accessible         every control's accessible name, role (and the commands' default action)
//   about              the about box, its further-info window and back, by captions
//   colour             "top colour" chosen red in the colour chooser
//   bitmap             "Load Orbitrove bitmap" with a green sky.bmp in the working folder
//   download=<Control>  presses the command (through its accessible object) and waits until the
//                      window is idle again; then the log's last line is printed as "log: ..."
//   abort=<Control>    presses the command, waits for the locked window, presses Abort, waits idle
//   path=<folder>      opens Download Path, selects the folder in the tree, presses CHANGE
//   boxes=<caption>    a message box of that caption is expected and answered OK (any number);
//                      its text is printed as "box: ..."
//   measure=<Control>  as download=, timing the command, the longest wait for the window to
//                      answer a message sent every 10 ms until the bar is full, and the
//                      applet's working set (idle and peak); printed as "measure: ..." (bench/windows)
//   asteroid-type=<i>  chooses the asteroid type's radio item i in the catalogue panel, CHANGE
//   close              closes the window and waits for the process to end
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "winui/ControlId.h"

namespace {

using orbitrove::applet::Control;
using orbitrove::winui::ControlId;
using Clock = std::chrono::steady_clock;

constexpr auto kLimit = std::chrono::seconds(30);
int failures = 0;
DWORD processId = 0;
HANDLE process = nullptr;
HWND mainWindow = nullptr;
std::wstring expectedBoxCaption;
std::vector<std::wstring> boxesSeen;

std::string Narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring Widen(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

void Check(bool good, const std::string& what, const std::string& why = {}) {
    if (good) {
        std::printf("ok %s\n", what.c_str());
    } else {
        std::printf("FAIL %s: %s\n", what.c_str(), why.c_str());
        ++failures;
    }
    std::fflush(stdout);
}

std::wstring TextOf(HWND hwnd) {
    // WM_GETTEXT is carried across processes.
    const auto length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[128] = {};
    GetClassNameW(hwnd, name, 128);
    return name;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND hwnd, LPARAM list) -> BOOL {
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == processId && IsWindowVisible(hwnd))
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND VisibleWindow(const std::wstring& windowClass, const std::wstring& caption) {
    for (HWND hwnd : TopLevelWindows())
        if ((windowClass.empty() || ClassOf(hwnd) == windowClass) && (caption.empty() || TextOf(hwnd) == caption))
            return hwnd;
    return nullptr;
}

// A message box the step expects is answered OK and noted; any other one is a failure.
void AnswerBoxes() {
    for (HWND hwnd : TopLevelWindows()) {
        if (ClassOf(hwnd) != L"#32770")
            continue;
        const std::wstring caption = TextOf(hwnd);
        if (caption == L"Color" || caption == L"Colour")
            continue;
        HWND textControl = GetDlgItem(hwnd, 0xFFFF);
        const std::wstring text = textControl ? TextOf(textControl) : L"";
        std::printf("box: %s: %s\n", Narrow(caption).c_str(), Narrow(text).c_str());
        if (caption != expectedBoxCaption)
            Check(false, "message box", "unexpected box \"" + Narrow(caption) + "\"");
        boxesSeen.push_back(caption);
        PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
        // Gone before anything else is judged.
        const auto until = Clock::now() + kLimit;
        while (IsWindow(hwnd) && IsWindowVisible(hwnd) && Clock::now() < until)
            Sleep(5);
    }
}

// Polls the final state (the applet runs in another process: nothing to wait on but its
// windows), answering expected boxes on the way.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kLimit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        AnswerBoxes();
        if (done())
            return true;
        if (WaitForSingleObject(process, 5) == WAIT_OBJECT_0)
            return done();
    }
    return false;
}

HWND Child(Control control) {
    struct Search {
        int id;
        HWND found;
    } search{ControlId(control), nullptr};
    EnumChildWindows(
        mainWindow,
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (GetDlgCtrlID(hwnd) == s->id) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring LogText() { return TextOf(Child(Control::OutputMemo)); }

std::string LastLine(const std::wstring& log) {
    const auto at = log.rfind(L"\r\n");
    return Narrow(at == std::wstring::npos ? log : log.substr(at + 2));
}

IAccessible* AccessibleOf(HWND hwnd) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible))))
        return nullptr;
    return accessible;
}

struct Reading {
    std::wstring name, action;
    long role = 0;
    long state = 0;
    bool read = false;
};

Reading Read(HWND hwnd) {
    Reading reading;
    IAccessible* accessible = hwnd ? AccessibleOf(hwnd) : nullptr;
    if (!accessible)
        return reading;
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (accessible->get_accName(self, &text) == S_OK && text) {
        reading.name = text;
        SysFreeString(text);
    }
    text = nullptr;
    if (accessible->get_accDefaultAction(self, &text) == S_OK && text) {
        reading.action = text;
        SysFreeString(text);
    }
    VARIANT value;
    VariantInit(&value);
    if (accessible->get_accRole(self, &value) == S_OK && value.vt == VT_I4)
        reading.role = value.lVal;
    VariantInit(&value);
    if (accessible->get_accState(self, &value) == S_OK && value.vt == VT_I4)
        reading.state = value.lVal;
    reading.read = true;
    accessible->Release();
    return reading;
}

// A press as a screen reader makes it: the command's own accessible object's default action.
bool Press(HWND hwnd) {
    IAccessible* accessible = hwnd ? AccessibleOf(hwnd) : nullptr;
    if (!accessible)
        return false;
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const HRESULT result = accessible->accDoDefaultAction(self);
    accessible->Release();
    return result == S_OK;
}

void PostMenu(Control item) { PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(ControlId(item), 0), 0); }

bool Shown(Control control) {
    HWND hwnd = Child(control);
    return hwnd && IsWindowVisible(hwnd);
}

bool Enabled(Control control) {
    HWND hwnd = Child(control);
    return hwnd && IsWindowEnabled(hwnd);
}

// The window at rest: every command back, Abort hidden, the close button enabled.
bool Idle() {
    return Enabled(Control::CometLoad) && Enabled(Control::SatelliteLoad) && Shown(Control::AsteroidLoad) &&
           Enabled(Control::AsteroidLoad) && !Shown(Control::AbortLoad) && Enabled(Control::CloseApp) &&
           Enabled(Control::URLConfig) && Enabled(Control::LocalConfig);
}

// The window while a command runs, its lock plan applied whole.
bool Locked() {
    return !Enabled(Control::CometLoad) && !Enabled(Control::SatelliteLoad) && !Shown(Control::AsteroidLoad) &&
           Shown(Control::AbortLoad) && !Enabled(Control::CloseApp) && !Enabled(Control::URLConfig) &&
           !Enabled(Control::LocalConfig);
}

struct Named {
    Control control;
    const char* name;
};
const Named kControls[] = {
    {Control::CometLoad, "CometLoad"},         {Control::AsteroidLoad, "AsteroidLoad"},
    {Control::AbortLoad, "AbortLoad"},         {Control::SatelliteLoad, "SatelliteLoad"},
    {Control::URLConfig, "URLConfig"},         {Control::LocalConfig, "LocalConfig"},
    {Control::CloseApp, "CloseApp"},           {Control::MinApp, "MinApp"},
    {Control::ChangeCometURLBtn, "ChangeCometURLBtn"},
    {Control::ChangeSatelliteURLBTn, "ChangeSatelliteURLBTn"},
    {Control::ChangeAsteroidBtn, "ChangeAsteroidBtn"},
    {Control::CancelURLConfigBtn, "CancelURLConfigBtn"},
    {Control::ChangeLocalConfigBtn, "ChangeLocalConfigBtn"},
    {Control::CancelFileConfigBtn, "CancelFileConfigBtn"},
};

Control ByName(const std::string& name) {
    for (const Named& named : kControls)
        if (name == named.name)
            return named.control;
    return Control::MainForm;
}

void StepAccessible() {
    struct Expected {
        Control control;
        const wchar_t* name;
        long role;
    };
    // The owner-drawn controls answer with their own object: name, role and default action.
    const Expected commands[] = {
        {Control::CometLoad, L"Download COMET data", ROLE_SYSTEM_PUSHBUTTON},
        {Control::AsteroidLoad, L"Download ASTEROID data", ROLE_SYSTEM_PUSHBUTTON},
        {Control::AbortLoad, L"Abort Download", ROLE_SYSTEM_PUSHBUTTON},
        {Control::SatelliteLoad, L"Download SATELLITE data", ROLE_SYSTEM_PUSHBUTTON},
        {Control::URLConfig, L"Catalog Configuration", ROLE_SYSTEM_PUSHBUTTON},
        {Control::LocalConfig, L"Download Path", ROLE_SYSTEM_PUSHBUTTON},
        {Control::CloseApp, L"close Orbitrove", ROLE_SYSTEM_PUSHBUTTON},
        {Control::MinApp, L"minimise Orbitrove", ROLE_SYSTEM_PUSHBUTTON},
        {Control::ChangeCometURLBtn, L"change comet URL", ROLE_SYSTEM_PUSHBUTTON},
        {Control::ChangeSatelliteURLBTn, L"change satellite URL", ROLE_SYSTEM_PUSHBUTTON},
        {Control::ChangeAsteroidBtn, L"change asteroid catalogue type", ROLE_SYSTEM_PUSHBUTTON},
        {Control::CancelURLConfigBtn, L"cancel catalogue configuration", ROLE_SYSTEM_PUSHBUTTON},
        {Control::ChangeLocalConfigBtn, L"change download directory", ROLE_SYSTEM_PUSHBUTTON},
        {Control::CancelFileConfigBtn, L"cancel download path", ROLE_SYSTEM_PUSHBUTTON},
    };
    for (const Expected& expected : commands) {
        const Reading reading = Read(Child(expected.control));
        const std::string what = "accessible " + Narrow(expected.name);
        Check(reading.read && reading.name == expected.name && reading.role == expected.role &&
                  reading.action == L"Press",
              what,
              "read=" + std::to_string(reading.read) + " name=\"" + Narrow(reading.name) +
                  "\" role=" + std::to_string(reading.role) + " action=\"" + Narrow(reading.action) + "\"");
    }
    // Abort is there but hidden until a command runs; commands are enabled at rest.
    Check((Read(Child(Control::AbortLoad)).state & STATE_SYSTEM_INVISIBLE) != 0, "accessible Abort Download invisible");
    Check((Read(Child(Control::CometLoad)).state & STATE_SYSTEM_UNAVAILABLE) == 0, "accessible Download COMET data available");
    // The standard controls: Wine's own objects, which name them (their roles read "client").
    const Expected standard[] = {
        {Control::CometFloppyCheck, L"Floppy Copy", 0},
        {Control::SatelliteFloppyCheck, L"Floppy Copy", 0},
        {Control::AsteroidFloppyCheck, L"Floppy Copy", 0},
        {Control::AsteroidRadioGroup, L" Select Download ", 0},
    };
    for (const Expected& expected : standard) {
        const Reading reading = Read(Child(expected.control));
        Check(reading.read && reading.name == expected.name, "accessible " + Narrow(expected.name),
              "name=\"" + Narrow(reading.name) + "\"");
    }
    // Edits are named by the label before them; the bar and the tree by their window text.
    const Expected named[] = {
        {Control::OutputMemo, L"STATUS", 0},
        {Control::CometURLEdit, L"COMET CATALOGUE URL", 0},
        {Control::SatelliteURLEdit, L"SATELLITE CATALOGUE URL", 0},
        {Control::ProgressBar1, L"transfer progress", 0},
        {Control::PathDir, L"download directory", 0},
    };
    for (const Expected& expected : named) {
        const Reading reading = Read(Child(expected.control));
        Check(reading.read && reading.name == expected.name, "accessible " + Narrow(expected.name),
              "name=\"" + Narrow(reading.name) + "\" role=" + std::to_string(reading.role));
    }
}

void StepAbout() {
    PostMenu(Control::Aboutthisapplet1);
    HWND about = nullptr;
    Check(WaitFor([&] { return (about = VisibleWindow(L"LMDAboutDlg1", L"Info Orbitrove...")) != nullptr; }),
          "about box shown with its caption");
    if (!about)
        return;
    Check(!IsWindowEnabled(mainWindow), "main window waits while the about box is open");
    HWND ok = GetDlgItem(about, IDOK), further = GetDlgItem(about, 10);
    Check(ok && TextOf(ok) == L"OK" && further && TextOf(further) == L"further info", "about box buttons");
    PostMessageW(about, WM_COMMAND, MAKEWPARAM(10, BN_CLICKED), reinterpret_cast<LPARAM>(further));
    HWND info = nullptr;
    Check(WaitFor([&] { return (info = VisibleWindow(L"TFormAbout2", L"Further Info")) != nullptr; }),
          "further-info window shown over the about box");
    if (info) {
        Check(!IsWindowEnabled(about), "about box waits while the further-info window is open");
        // The four links read as links by name.
        std::vector<std::wstring> links;
        EnumChildWindows(
            info,
            [](HWND hwnd, LPARAM list) -> BOOL {
                const Reading reading = Read(hwnd);
                if (reading.role == ROLE_SYSTEM_LINK)
                    reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(reading.name);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&links));
        Check(links.size() == 4 && links[0] == L"SkyMap ..." && links[2] == L"Celestrak ..." && links[3] == L"Email me",
              "further-info links", std::to_string(links.size()) + " links");
        PostMessageW(info, WM_COMMAND, MAKEWPARAM(70, BN_CLICKED), 0);
        Check(WaitFor([&] { return !IsWindowVisible(info) && IsWindowEnabled(about); }),
              "Close returns to the about box");
    }
    PostMessageW(about, WM_COMMAND, IDOK, 0);
    Check(WaitFor([&] { return !IsWindow(about) && IsWindowEnabled(mainWindow); }), "OK closes the about box");
}

// The colour on screen at a point of the window's uncovered background.
COLORREF BackgroundAt(int x, int y) {
    RECT place{};
    GetWindowRect(mainWindow, &place);
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, place.left + x, place.top + y);
    ReleaseDC(nullptr, screen);
    return colour;
}

void StepBitmap() {
    const std::size_t boxesBefore = boxesSeen.size();
    PostMenu(Control::LoadSkyMapBitMap1);
    // sky.bmp (the script's, one plain colour) tiles the whole window.
    Check(WaitFor([] { return BackgroundAt(3, 3) == RGB(0, 128, 0) && BackgroundAt(496, 496) == RGB(0, 128, 0); }),
          "sky.bmp tiles the background", std::to_string(BackgroundAt(3, 3)));
    Check(boxesSeen.size() == boxesBefore, "sky.bmp loaded without an error box");
}

// "top colour" from the menu: the colour chooser, found by its caption, given pure red in its
// (hidden) red, green and blue fields and closed with OK; the top band turns red.
void StepColour() {
    // The top band of the first start's gradient is the top colour, blue.
    Check(WaitFor([] { return BackgroundAt(3, 3) == RGB(0, 0, 255); }), "gradient's top band blue",
          std::to_string(BackgroundAt(3, 3)));
    PostMenu(Control::topcolour1);
    HWND chooser = nullptr;
    Check(WaitFor([&] { return (chooser = VisibleWindow(L"#32770", L"Color")) != nullptr; }), "colour chooser shown");
    if (!chooser)
        return;
    const int fields[3] = {706, 707, 708};  // red, green, blue
    const wchar_t* values[3] = {L"255", L"0", L"0"};
    for (int i = 0; i < 3; ++i)
        SendMessageW(GetDlgItem(chooser, fields[i]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(values[i]));
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);
    Check(WaitFor([] { return BackgroundAt(3, 3) == RGB(255, 0, 0); }), "top colour chosen: the top band red",
          std::to_string(BackgroundAt(3, 3)));
    // The bottom band keeps the bottom colour, purple.
    Check(BackgroundAt(3, 496) == RGB(128, 0, 128), "bottom band still purple", std::to_string(BackgroundAt(3, 496)));
}

void StepDownload(const std::string& command, bool abort) {
    const Control control = ByName(command);
    Check(WaitFor(Idle), "idle before " + command);
    const std::size_t logBefore = LogText().size();
    Check(Press(Child(control)), "press " + command + " through its accessible object");
    if (abort) {
        Check(WaitFor(Locked), command + " locks the window");
        Check(Press(Child(Control::AbortLoad)), "press Abort Download");
    }
    Check(WaitFor([&] { return Idle() && LogText().size() > logBefore; }, std::chrono::seconds(60)),
          command + " ends with the window idle");
    std::printf("log: %s\n", LastLine(LogText()).c_str());
}

double PrivateMiB(bool peak) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    // The working set: what Wine keeps of the private counters is not reliable.
    return static_cast<double>(peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize) / (1 << 20);
}

void StepMeasure(const std::string& command) {
    const Control control = ByName(command);
    Check(WaitFor(Idle), "idle before " + command);
    const double idle = PrivateMiB(false);
    const std::size_t logBefore = LogText().size();
    const auto started = Clock::now();
    Check(Press(Child(control)), "press " + command);
    struct Ping {
        Clock::time_point sent;
        long long milliseconds;
    };
    std::vector<Ping> pings;
    const auto until = started + std::chrono::minutes(10);
    // Waits for the end while timing how long the window takes to answer a message every 10 ms.
    while (Clock::now() < until) {
        const auto sent = Clock::now();
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(mainWindow, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer);
        pings.push_back({sent, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count()});
        if (Idle() && LogText().size() > logBefore)
            break;
        Sleep(10);
    }
    // The transfer ends where the full bar's hold begins (the window's own rule, a second's sleep
    // without events): the last answer that took most of a second. Pauses count before it.
    auto hold = pings.end();
    for (auto ping = pings.begin(); ping != pings.end(); ++ping)
        if (ping->milliseconds >= 900)
            hold = ping;
    long long longest = 0;
    for (auto ping = pings.begin(); ping != hold; ++ping)
        longest = std::max(longest, ping->milliseconds);
    const double transfer = std::chrono::duration<double>((hold != pings.end() ? hold->sent : Clock::now()) - started).count();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    Check(Idle(), command + " ends with the window idle");
    std::printf("log: %s\n", LastLine(LogText()).c_str());
    std::printf("measure: seconds=%.2f transfer_seconds=%.2f longest_pause_ms=%lld memory_mib_idle=%.1f "
                "memory_mib_peak=%.1f\n",
                seconds, transfer, longest, idle, PrivateMiB(true));
}

HTREEITEM TreeItemNamed(HWND tree, HTREEITEM parent, const std::wstring& name) {
    // The item's text is read through a buffer in the applet's own memory.
    HANDLE target = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!target)
        return nullptr;
    const std::size_t size = sizeof(TVITEMW) + (MAX_PATH + 1) * sizeof(wchar_t);
    auto* remote = static_cast<char*>(VirtualAllocEx(target, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    HTREEITEM found = nullptr;
    for (HTREEITEM item = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
         item && !found;
         item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        TVITEMW query{};
        query.mask = TVIF_TEXT;
        query.hItem = item;
        query.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TVITEMW));
        query.cchTextMax = MAX_PATH;
        WriteProcessMemory(target, remote, &query, sizeof(query), nullptr);
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote));
        wchar_t text[MAX_PATH + 1] = {};
        ReadProcessMemory(target, remote + sizeof(TVITEMW), text, MAX_PATH * sizeof(wchar_t), nullptr);
        std::wstring shown = text;
        if (!parent && !shown.empty() && shown.back() == L'\\')
            shown.pop_back();
        if (CompareStringOrdinal(shown.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL)
            found = item;
    }
    VirtualFreeEx(target, remote, 0, MEM_RELEASE);
    CloseHandle(target);
    return found;
}

void StepPath(const std::string& folder) {
    Check(Press(Child(Control::LocalConfig)), "press Download Path");
    Check(WaitFor([] { return Shown(Control::FileConfigPanel); }), "download path panel shown");
    HWND tree = Child(Control::PathDir);
    // Down the tree part by part, opening each folder as a user would.
    HTREEITEM item = nullptr;
    std::wstring rest = Widen(folder), part;
    bool found = true;
    for (std::size_t at = 0; found && at <= rest.size(); ++at) {
        if (at < rest.size() && rest[at] != L'\\') {
            part += rest[at];
            continue;
        }
        if (part.empty())
            continue;
        if (item)
            SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        HTREEITEM next = TreeItemNamed(tree, item, part);
        found = next != nullptr;
        item = next;
        part.clear();
    }
    Check(found && item, "folder " + folder + " found in the tree");
    if (!item)
        return;
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    Check(Press(Child(Control::ChangeLocalConfigBtn)), "press CHANGE");
    Check(WaitFor([&] { return !Shown(Control::FileConfigPanel) && LastLine(LogText()).find("Current Download Directory is") == 0; }),
          "download path changed", "log: " + LastLine(LogText()));
}

// The asteroid type: the catalogue panel opened, the radio item chosen, CHANGE pressed.
void StepAsteroidType(int index) {
    Check(Press(Child(Control::URLConfig)), "press Catalog Configuration");
    Check(WaitFor([] { return Shown(Control::URLConfigPanel); }), "catalogue panel shown");
    struct Search {
        int id;
        HWND found;
    } search{orbitrove::winui::RadioItemId(index), nullptr};
    EnumChildWindows(
        mainWindow,
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (GetDlgCtrlID(hwnd) == s->id)
                s->found = hwnd;
            return s->found ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    HWND item = search.found;
    Check(item != nullptr, "radio item " + std::to_string(index) + " found");
    if (!item)
        return;
    PostMessageW(mainWindow, WM_COMMAND, MAKEWPARAM(search.id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
    Check(WaitFor([&] { return SendMessageW(item, BM_GETCHECK, 0, 0) == BST_CHECKED; }), "radio item chosen");
    // A type other than the standard one hides the floppy box.
    Check(WaitFor([&] { return (index == 0) == Shown(Control::AsteroidFloppyCheck); }), "floppy box follows the type");
    Check(Press(Child(Control::ChangeAsteroidBtn)), "press CHANGE");
    Check(WaitFor([] { return !Shown(Control::URLConfigPanel); }), "catalogue panel closed");
}

void StepClose() {
    PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    Check(WaitFor([] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }), "close ends the applet");
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    Check(code == 0, "applet exit code 0", std::to_string(code));
}

std::wstring Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return Widen(out);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orbitrove_applet_driver <orbitrove.exe> <step>...\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        std::fprintf(stderr, "cannot start the applet: error %lu\n", GetLastError());
        return 2;
    }
    processId = started.dwProcessId;
    process = started.hProcess;
    const auto startedAt = Clock::now();
    for (int i = 2; i < argc; ++i) {
        const std::string step = Narrow(argv[i]);
        const auto equals = step.find('=');
        const std::string name = step.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : step.substr(equals + 1);
        if (name == "boxes") {
            expectedBoxCaption = Widen(value);
            continue;
        }
        if (!mainWindow) {
            Check(WaitFor([] { return (mainWindow = VisibleWindow(L"TMainForm", L"Orbitrove")) != nullptr; }),
                  "main window shown");
            if (!mainWindow)
                break;
            std::printf("started in %lld ms\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - startedAt).count()));
        }
        if (name == "size") {
            RECT place{};
            GetWindowRect(mainWindow, &place);
            const long side = std::stol(value);
            Check(place.right - place.left == side && place.bottom - place.top == side, "window " + value + " pixels square",
                  std::to_string(place.right - place.left) + " x " + std::to_string(place.bottom - place.top));
        } else if (name == "startup")
            Check(WaitFor([&] { return LogText() == Unescape(value); }), "start-up log", "log: " + Narrow(LogText()));
        else if (name == "accessible")
            StepAccessible();
        else if (name == "about")
            StepAbout();
        else if (name == "colour")
            StepColour();
        else if (name == "bitmap")
            StepBitmap();
        else if (name == "download")
            StepDownload(value, false);
        else if (name == "abort")
            StepDownload(value, true);
        else if (name == "measure")
            StepMeasure(value);
        else if (name == "path")
            StepPath(value);
        else if (name == "asteroid-type")
            StepAsteroidType(std::stoi(value));
        else if (name == "close")
            StepClose();
        else
            Check(false, "step " + step, "unknown step");
    }
    if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0)
        TerminateProcess(process, 3);
    CloseHandle(started.hThread);
    CloseHandle(process);
    std::printf("%s\n", failures ? "driver: failures" : "driver: all ok");
    return failures ? 1 : 0;
}
