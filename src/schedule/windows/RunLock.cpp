// The run lock on Windows: LockFileEx on a file in the user's local application data.
#include "schedule/RunLock.h"

#include <windows.h>
#include <shlobj.h>

#include <utility>

#include "schedule/LockTaking.h"
#include "text/windows/SystemMessage.h"
#include "text/windows/Utf16.h"

namespace orbitrove::schedule {

namespace {

// Windows' locks are mandatory: a locked range cannot be read through another handle. So the
// lock covers one byte far past the holder's note, which the waiting runs can still read.
constexpr DWORD kLockOffsetHigh = 0x40000000;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

[[noreturn]] void Fail(const std::string& what, DWORD code) {
    throw RunLockError(what + ": " + text::SystemMessage(code));
}

// True when taken, false when another handle holds it.
bool TryLock(HANDLE file, const std::string& path) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return true;
    const DWORD code = GetLastError();
    if (code == ERROR_LOCK_VIOLATION)
        return false;
    Fail("Cannot lock " + path, code);
}

void RecordHolder(HANDLE file) {
    const std::string text = locking::HolderNote(GetCurrentProcessId(),
                                                 std::chrono::floor<std::chrono::seconds>(Clock::now()));
    // Only a note for the waiting runs: the lock holds whether or not it is written. A file with
    // other names (a hard link) is another file too: it is locked, but not rewritten.
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER start{};
    DWORD written = 0;
    if (GetFileInformationByHandle(file, &info) && info.nNumberOfLinks == 1 &&
        SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && SetEndOfFile(file))
        (void)WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
}

std::string NoteIn(HANDLE file) {
    char text[64] = {};
    OVERLAPPED at{};  // offset 0, whatever this handle's position
    DWORD got = 0;
    if (!ReadFile(file, text, sizeof text - 1, &got, &at))
        got = 0;
    return std::string(text, got);
}

// The lock file itself: FILE_FLAG_OPEN_REPARSE_POINT opens a link (or junction) planted at its
// name rather than what it points to, and the type checks refuse it, a folder or a device.
void RefuseAnythingButAPlainFile(HANDLE file, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    const bool plain = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                       (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (plain)
        return;
    const bool link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    CloseHandle(file);
    throw RunLockError("Cannot open the lock file " + path + ": " +
                       (link ? locking::kLockIsALink : locking::kLockIsNoFile));
}

std::wstring WidePath(const std::string& path) {
    if (std::optional<std::wstring> wide = text::WideFromUtf8(path))
        return *wide;
    throw RunLockError("Cannot open the lock file " + path + ": the path is not UTF-8");
}

}  // namespace

void locking::PauseBetweenAttempts(std::chrono::milliseconds duration) { Sleep(DWORD(duration.count())); }

RunLock RunLock::Take(const std::string& path, WhenBusy whenBusy, const std::function<void()>& onWait,
                      const LockWait& wait) {
    // Shared for reading and writing so that waiting runs open it too; not inherited by children.
    const HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        Fail("Cannot open the lock file " + path, code);
    }
    RefuseAnythingButAPlainFile(file, path);
    RunLock lock(reinterpret_cast<std::intptr_t>(file));
    locking::TakeOrWait(path, whenBusy, onWait, wait,
                        {[&] { return TryLock(file, path); }, [&] { return NoteIn(file); }});
    RecordHolder(file);
    return lock;
}

void RunLock::release() noexcept {
    if (handle_ == kNoHandle)
        return;
    // Unlocked at once: Windows drops a closed handle's locks only when it gets round to it.
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    UnlockFileEx(AsHandle(handle_), 0, 1, 0, &at);
    CloseHandle(AsHandle(handle_));
    handle_ = kNoHandle;
}

std::string LockPathBeside(const std::string& stateFile) {
    const std::size_t slash = stateFile.find_last_of("/\\");
    const std::string directory = slash == std::string::npos ? "." : stateFile.substr(0, slash);
    return directory + "\\orbitrove-update.lock";
}

std::string DefaultLockPath(const std::string&) {
    wchar_t* local = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local);
    std::wstring folder = SUCCEEDED(found) ? std::wstring(local) : std::wstring();
    CoTaskMemFree(local);
    if (FAILED(found))
        Fail("Cannot find the local application data folder for the run lock", DWORD(found));
    folder += L"\\Orbitrove";
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
        const DWORD code = GetLastError();
        if (code != ERROR_ALREADY_EXISTS)
            Fail("Cannot create " + text::Utf8FromWide(folder), code);
    }
    return text::Utf8FromWide(folder + L"\\orbitrove-update.lock");
}

}  // namespace orbitrove::schedule
