/*
 * Reads and changes one scope of a Wine prefix's registry by the way that fits the moment. While
 * no wineserver runs, the prefix's .reg file is parsed, edited and replaced directly; while one
 * runs, reads come from an export and writes go through reg.exe. Lookups pass a small reader to
 * read(). Changes give write() both an edit of the parsed text and the matching reg.exe arguments,
 * and the two must mean the same. The parsed file and the export are kept between calls.
 */
#include "settings/posix/WineHive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "fs/Files.h"
#include "fs/StagingFile.h"
#include "settings/posix/SqliteHive.h"
#include "settings/posix/WineServer.h"
#include "settings/posix/WineTool.h"

namespace orbitrove::settings {

namespace {

namespace stdfs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) { throw HiveError("Wine registry: " + what); }

// Keeps other Orbitrove processes out of the prefix's registry files while one reads or writes
// them; a lock on the prefix folder itself, so that nothing is added to the prefix. Another
// process holds it only while it reads or writes a file, so the wait is bounded like a call of
// Wine, and a signal's flag ends it.
class PrefixLock {
public:
    // The flock belongs to this open descriptor, so a second PrefixLock in the same process also
    // waits for the first. O_CLOEXEC keeps a started program from inheriting the descriptor and
    // with it the lock.
    PrefixLock(const stdfs::path& prefix, int mode, const WineCalls& calls)
        : fd_(::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0)
            Fail("cannot open the prefix " + prefix.string() + ": " + std::strerror(errno));
        const auto end = std::chrono::steady_clock::now() + calls.deadline;
        // LOCK_NB makes each try return at once, so the loop can look at the interrupt flag and
        // the deadline about every 20 ms. EINTR counts as one more failed try, not as an error.
        while (::flock(fd_, mode | LOCK_NB) != 0) {
            // errno is saved because close may change it. The error paths close the descriptor by
            // hand, as the destructor does not run after a throwing constructor.
            const int error = errno;
            if (error != EWOULDBLOCK && error != EINTR) {
                ::close(fd_);
                Fail("cannot lock the prefix " + prefix.string() + ": " + std::strerror(error));
            }
            const char* stop = calls.interrupted && calls.interrupted->load() ? "interrupted"
                               : std::chrono::steady_clock::now() >= end   ? "held too long by another process"
                                                                           : nullptr;
            if (stop) {
                ::close(fd_);
                Fail("cannot lock the prefix " + prefix.string() + ": " + stop);
            }
            timespec pause{0, 20 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    ~PrefixLock() { ::close(fd_); }
    PrefixLock(const PrefixLock&) = delete;
    PrefixLock& operator=(const PrefixLock&) = delete;

private:
    int fd_;
};

std::string ReadWhole(const stdfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        Fail("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Skips a byte order mark and joins each pair low byte first: 41 00 becomes U+0041. A single byte
// left at the end is dropped.
std::string Utf16LeFileToUtf8(const std::string& bytes) {
    std::size_t start = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xff &&
                                static_cast<unsigned char>(bytes[1]) == 0xfe
                            ? 2
                            : 0;
    std::u16string units;
    for (std::size_t i = start; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return Utf16ToUtf8(units);
}

const char* TypeName(ValueType type) {
    switch (type) {
    case ValueType::String: return "REG_SZ";
    case ValueType::ExpandString: return "REG_EXPAND_SZ";
    case ValueType::MultiString: return "REG_MULTI_SZ";
    case ValueType::Dword: return "REG_DWORD";
    case ValueType::Qword: return "REG_QWORD";
    case ValueType::Binary: return "REG_BINARY";
    default: return nullptr;
    }
}

// The value's data as reg.exe's /d takes it.
std::string CommandData(const Value& value) {
    std::string text(value.data.begin(), value.data.end());
    switch (value.type) {
    case ValueType::String:
    case ValueType::ExpandString:
        return text.substr(0, text.find('\0'));
    case ValueType::MultiString: {
        std::string joined;
        std::size_t start = 0;
        // Each string ends at a NUL and an empty one ends the list, so a, NUL, b, NUL, NUL becomes
        // a\0b, with a literal backslash and zero as the separator.
        while (start < text.size() && text[start] != '\0') {
            std::size_t end = text.find('\0', start);
            if (end == std::string::npos)
                end = text.size();
            joined += (joined.empty() ? "" : "\\0") + text.substr(start, end - start);
            start = end + 1;
        }
        return joined;
    }
    case ValueType::Dword:
    case ValueType::Qword: {
        // The data is little-endian: 01 02 00 00 gives 1 + 2 * 256 = 513. Missing bytes count as
        // zero, and the limit of 8 keeps the shift below 64 bits.
        unsigned long long number = 0;
        for (std::size_t i = 0; i < value.data.size() && i < 8; ++i)
            number |= static_cast<unsigned long long>(value.data[i]) << (8 * i);
        return std::to_string(number);
    }
    default: {
        std::string hex;
        char digits[3];
        for (auto byte : value.data) {
            std::snprintf(digits, sizeof digits, "%02x", byte);
            hex += digits;
        }
        return hex;
    }
    }
}

// The character after the scope must be a backslash, so with scope Software\App the path
// software\app\Main is inside and Software\Apple is not. The length test comes first and keeps
// that index within the path.
bool Inside(const std::string& path, const std::string& scope) {
    std::string folded = FoldCase(path), foldedScope = FoldCase(scope);
    return folded == foldedScope ||
           (folded.size() > foldedScope.size() && folded.compare(0, foldedScope.size(), foldedScope) == 0 &&
            folded[foldedScope.size()] == '\\');
}

}  // namespace

WineHive::WineHive(stdfs::path prefix, RootKey root, std::string scope, WineCalls calls)
    : prefix_(std::move(prefix)),
      root_(root),
      scope_(std::move(scope)),
      calls_(std::move(calls)),
      file_(prefix_ / (root == RootKey::CurrentUser ? "user.reg" : "system.reg")) {}

// Asks about the folder rather than the .reg file, since writeFile makes a new file there and
// renames it into place.
bool WineHive::writable() const { return ::access(prefix_.c_str(), W_OK) == 0; }

std::string WineHive::wineKey(const std::string& path) const { return RootName(root_) + "\\" + path; }

// A filled ended becomes an error here, while a nonzero exit code is left to the caller, since
// exportScope reads meaning from it. The message takes only the first three arguments, so a
// value's data stays out of it.
WineToolResult WineHive::wine(const std::vector<std::string>& args) {
    WineToolResult result = RunWineTool(prefix_, args, calls_);
    if (!result.ended.empty()) {
        std::string call = "wine";
        for (std::size_t i = 0; i < args.size() && i < 3; ++i)
            call += " " + args[i];
        Fail(call + " " + result.ended);
    }
    return result;
}

const WineRegistryText& WineHive::fileText() {
    struct stat info {};
    if (::stat(file_.c_str(), &info) != 0) {
        if (errno != ENOENT)
            Fail("cannot read " + file_.string() + ": " + std::strerror(errno));
        cached_ = WineRegistryText::ParseNative("WINE REGISTRY Version 2\n");
        // A missing file reads as an empty registry. The inode is set to 0 so that a file
        // appearing later is parsed instead of being matched with the old one.
        cachedInode_ = 0;
        return *cached_;
    }
    long long time = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    // The cached text is reused only if inode, size and modification time in nanoseconds all
    // match. Comparing the inode helps to notice a file that was replaced by a rename with the
    // same size and time.
    if (!cached_ || info.st_ino != cachedInode_ || info.st_size != cachedSize_ || time != cachedTime_) {
        try {
            cached_ = WineRegistryText::ParseNative(ReadWhole(file_), file_.string());
        } catch (const HiveError& error) {
            cached_.reset();
            Fail(error.what());  // names the file and the line
        }
        cachedInode_ = info.st_ino;
        cachedSize_ = info.st_size;
        cachedTime_ = time;
    }
    return *cached_;
}

void WineHive::writeFile(const std::string& text) {
    // Replaced whole in one rename: Wine never reads a half-written registry.
    try {
        auto file = orbitrove::fs::StagingFile::NewBeside(file_.parent_path().string(), file_.filename().string());
        struct stat info {};
        // The old file's permission bits carry over to its replacement; 0644 serves a prefix that
        // has no such file yet.
        file.setMode(::stat(file_.c_str(), &info) == 0 ? info.st_mode & 07777 : 0644);
        file.write(text);
        file.commitTo(file_.string());
    } catch (const orbitrove::fs::FileError& error) {
        Fail("cannot replace " + file_.string() + ": " + error.what());
    }
}

WineRegistryText WineHive::exportScope() {
    // Into the prefix's own temp folder, whose Windows name needs no translation.
    stdfs::path folder = prefix_ / "drive_c" / "windows" / "temp";
    std::error_code ignored;
    stdfs::create_directories(folder, ignored);
    std::string temp = (folder / "orbitrove-export-XXXXXX").string();
    // mkostemp writes the unique name over the X's and creates the file, which is why the export
    // below passes /y to overwrite. A folder that could not be created shows up as an error here.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        Fail("cannot create a file in " + folder.string() + ": " + std::strerror(errno));
    ::close(fd);
    std::string name = stdfs::path(temp).filename().string();
    struct RemoveAfter {
        std::string file;
        ~RemoveAfter() { ::unlink(file.c_str()); }
    } removeAfter{temp};
    WineToolResult result = wine({"reg", "export", wineKey(scope_), "C:\\windows\\temp\\" + name, "/y"});
    std::string bytes;
    if (result.exitCode == 0)
        bytes = ReadWhole(temp);
    if (result.exitCode != 0) {
        // A missing key fails the export too: only then is the scope empty rather than unreadable.
        if (wine({"reg", "query", wineKey(scope_)}).exitCode == 1)
            return WineRegistryText::ParseExport("", RootName(root_) + "\\");
        Fail("wine reg export " + wineKey(scope_) + " failed: " + result.output);
    }
    return WineRegistryText::ParseExport(Utf16LeFileToUtf8(bytes), RootName(root_) + "\\");
}

// Runs reader on the file under the prefix lock, or on the export when a wineserver runs. A reader
// must copy out what it needs and must not call read or write again, which would wait for the lock
// already held.
void WineHive::read(const Reader& reader) {
    {
        PrefixLock lock(prefix_, LOCK_EX, calls_);
        WineServerHold hold(prefix_);
        if (!hold.serverRunning()) {
            // With Wine stopped the file is the source again, and an export from its earlier run
            // could be out of date.
            snapshot_.reset();
            reader(fileText());
            return;
        }
    }
    // The lock and the hold have ended with the block above, before Wine is started. One export
    // serves later reads until the server is seen stopped; write() applies its own changes to it.
    if (!snapshot_)
        snapshot_ = exportScope();
    reader(*snapshot_);
}

// change edits the text it is given and returns false when there was nothing to do. args needs at
// least three entries, because the error message below names them.
bool WineHive::write(const std::string& path, const Change& change, const std::vector<std::string>& args) {
    if (!Inside(path, scope_))
        Fail("key " + wineKey(path) + " is outside " + wineKey(scope_));
    bool direct = false;
    bool changed = false;
    {
        PrefixLock lock(prefix_, LOCK_EX, calls_);
        {
            WineServerHold hold(prefix_);
            if (!hold.serverRunning()) {
                direct = true;
                // Edits a copy, so a failed writeFile leaves the cache equal to the file. After a
                // replacement, the next fileText() compares the file's identity and parses it
                // again.
                WineRegistryText text = fileText();
                changed = change(text);
                if (changed)
                    writeFile(text.renderNative());
                snapshot_.reset();
            }
        }
        // Checked after our hold is gone: within one process a second lock would pass anyway,
        // and closing it would drop the first.
        if (direct && !WineServerRunning(prefix_))
            return changed;
    }
    // The wineserver owns the registry; or it started while the file was replaced, perhaps from
    // the old file, and would save that back: either way it is told.
    WineToolResult result = wine(args);
    if (result.exitCode != 0)
        Fail("wine " + args[0] + " " + args[1] + " " + args[2] + " failed: " + result.output);
    if (snapshot_)
        change(*snapshot_);
    return direct ? changed : true;
}

bool WineHive::keyExists(const std::string& path) {
    bool exists = false;
    read([&](const WineRegistryText& text) { exists = text.keyExists(path); });
    return exists;
}

void WineHive::createKey(const std::string& path) {
    // Asked first: while Wine runs, a write costs a start of reg.exe.
    if (keyExists(path))
        return;
    write(path, [&](WineRegistryText& text) {
        // Looked up again because another process may have created the key after the first check,
        // whose lock has been released since.
        if (text.keyExists(path))
            return false;
        text.createKey(path);
        return true;
    }, {"reg", "add", wineKey(path), "/f"});
}

bool WineHive::deleteKey(const std::string& path) {
    if (!keyExists(path))
        return false;
    return write(path, [&](WineRegistryText& text) { return text.deleteKey(path); }, {"reg", "delete", wineKey(path), "/f"});
}

std::optional<Value> WineHive::value(const std::string& path, const std::string& name) {
    std::optional<Value> found;
    read([&](const WineRegistryText& text) { found = text.value(path, name); });
    return found;
}

void WineHive::setValue(const std::string& path, const std::string& name, const Value& value) {
    const char* type = TypeName(value.type);
    if (!type)
        Fail("cannot write a value of type " + std::to_string(static_cast<unsigned>(value.type)));
    if (!keyExists(path))
        Fail("registry key " + wineKey(path) + " does not exist");
    if (this->value(path, name) == value)
        return;
    std::vector<std::string> args{"reg", "add", wineKey(path)};
    // An empty name means the key's default value, which reg.exe addresses with /ve instead of /v
    // and a name.
    if (name.empty()) {
        args.push_back("/ve");
    } else {
        args.push_back("/v");
        args.push_back(name);
    }
    // /f keeps reg.exe from asking before it overwrites an existing value.
    args.insert(args.end(), {"/t", type, "/d", CommandData(value), "/f"});
    write(path, [&](WineRegistryText& text) {
        if (text.value(path, name) == value)
            return false;
        text.setValue(path, name, value);
        return true;
    }, args);
}

bool WineHive::deleteValue(const std::string& path, const std::string& name) {
    // Makes deleting an absent value a plain false; reg.exe would report a failure, and write()
    // would turn that into an exception.
    if (!value(path, name))
        return false;
    std::vector<std::string> args{"reg", "delete", wineKey(path)};
    if (name.empty()) {
        args.push_back("/ve");
    } else {
        args.push_back("/v");
        args.push_back(name);
    }
    args.push_back("/f");
    return write(path, [&](WineRegistryText& text) { return text.deleteValue(path, name); }, args);
}

std::vector<NamedValue> WineHive::values(const std::string& path) {
    std::vector<NamedValue> found;
    // The list is copied out inside the callback, since the text belongs to the cache and a later
    // call may replace it.
    read([&](const WineRegistryText& text) { found = text.values(path); });
    return found;
}

std::vector<std::string> WineHive::subkeys(const std::string& path) {
    std::vector<std::string> found;
    read([&](const WineRegistryText& text) { found = text.subkeys(path); });
    return found;
}

std::optional<std::string> WineHive::storedPath(const std::string& path) {
    std::optional<std::string> found;
    read([&](const WineRegistryText& text) { found = text.storedPath(path); });
    return found;
}

}  // namespace orbitrove::settings
