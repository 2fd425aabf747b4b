/*
 * Reads and writes one registry root through the Win32 API, with an optional base path put in
 * front of the paths callers give. Each operation opens the keys it needs and closes them on
 * return, so no handle outlives a call. Reads go through OpenForReading, which knows the root's
 * views; changes pass requireWritable first. Names and string data become UTF-16 on the way in and
 * UTF-8 on the way out. A missing key is an ordinary result for reads and deletes but an error for
 * setValue, and other Win32 failures are thrown as HiveError.
 */
#include "settings/windows/Win32Hive.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "settings/windows/WideText.h"
#include "text/windows/SystemMessage.h"
#include "text/windows/Utf16.h"

namespace orbitrove::settings {

namespace {

// Writes go to the 64-bit view; HKCU\Software is shared by both views anyway.
constexpr REGSAM kView = KEY_WOW64_64KEY;

// The views a key is read from, in order. HKEY_LOCAL_MACHINE\Software is split: SkyMap Pro's
// 32-bit installer writes its App Paths entry in the 32-bit view (Wow6432Node), and a 64-bit
// one would write it in the 64-bit view, so the 32-bit view is read first and the 64-bit one
// after it. A key is read whole from the first view that has it.
std::vector<REGSAM> ReadViews(RootKey root) {
    if (root == RootKey::LocalMachine)
        return {KEY_WOW64_32KEY, KEY_WOW64_64KEY};
    return {kView};
}

HKEY RootHandle(RootKey root) {
    return root == RootKey::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

std::string RootLabel(RootKey root) {
    return root == RootKey::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// The registry functions return their error code instead of setting the thread's last error, so
// callers pass it in. Since this never returns, code after a call to it can rely on success.
[[noreturn]] void Fail(const std::string& what, const std::string& path, LONG code) {
    throw HiveError("registry: cannot " + what + " " + path + ": " + text::SystemMessage(static_cast<unsigned long>(code)));
}

// An open key, closed on every way out.
class Key {
public:
    Key() = default;
    // Two copies would close the same handle twice.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() {
        if (handle_)
            RegCloseKey(handle_);
    }
    // For an open or create call to fill in. A handle already held is not closed first, so a Key
    // is good for one successful open.
    HKEY* out() { return &handle_; }
    HKEY get() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

// Opens root\path for reading in one view; false when the key does not exist there.
bool OpenForReading(RootKey root, REGSAM view, const std::string& path, Key& key) {
    const LONG code = RegOpenKeyExW(RootHandle(root), Widen(path).c_str(), 0, KEY_READ | view, key.out());
    if (code == ERROR_FILE_NOT_FOUND)
        return false;
    // Anything but absence, denied access for example, throws here, so the search through the
    // views stops instead of passing over a key that exists but cannot be read.
    if (code != ERROR_SUCCESS)
        Fail("open", path, code);
    return true;
}

// Opens root\path for reading in the first of the root's views that has it.
bool OpenForReading(RootKey root, const std::string& path, Key& key) {
    for (REGSAM view : ReadViews(root))
        if (OpenForReading(root, view, path, key))
            return true;
    return false;
}

bool IsStringType(DWORD type) {
    // Windows keeps the data of these types as UTF-16 text, so only they are converted; data of
    // other types passes through byte for byte.
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::vector<unsigned char> ToRegistryData(const Value& value) {
    if (IsStringType(DWORD(value.type)))
        return RegistryStringBytes(value.data);
    return value.data;
}

Value FromRegistryData(DWORD type, std::vector<unsigned char> data) {
    if (IsStringType(type))
        data = HiveStringBytes(data);
    return Value{ValueType(type), std::move(data)};
}

// The value's type and data; nothing when the value does not exist. The size is asked first
// and asked again when the value grew in between.
std::optional<Value> QueryValue(HKEY key, const std::string& path, const std::wstring& name) {
    for (;;) {
        DWORD type = 0, size = 0;
        LONG code = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (code == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (code != ERROR_SUCCESS)
            Fail("read a value of", path, code);
        std::vector<unsigned char> data(size);
        code = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
        if (code == ERROR_MORE_DATA)
            continue;
        if (code != ERROR_SUCCESS)
            Fail("read a value of", path, code);
        // The value may have shrunk since its size was asked. size now holds the bytes really
        // read, and the unused end of the buffer is cut off before conversion.
        data.resize(size);
        return FromRegistryData(type, std::move(data));
    }
}

// The length, in characters, of the longest value name and subkey name of the key.
struct KeyInfo {
    DWORD subkeyName = 0;
    DWORD valueName = 0;
};

KeyInfo QueryKeyInfo(HKEY key, const std::string& path) {
    KeyInfo info;
    const LONG code = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &info.subkeyName, nullptr, nullptr,
                                       &info.valueName, nullptr, nullptr, nullptr);
    if (code != ERROR_SUCCESS)
        Fail("read", path, code);
    return info;
}

std::vector<std::wstring> SubkeyNames(HKEY key, const std::string& path) {
    std::vector<std::wstring> names;
    // The reported length leaves out the terminating NUL, but the enumeration needs room for it: a
    // longest name of 8 characters takes a buffer of 9.
    std::wstring name(QueryKeyInfo(key, path).subkeyName + 1, L'\0');
    for (DWORD index = 0;; ++index) {
        // Goes in as the buffer's size and comes out as the name's length without its NUL, so it
        // must be set again for each index.
        DWORD length = DWORD(name.size());
        const LONG code = RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (code == ERROR_NO_MORE_ITEMS)
            return names;
        if (code != ERROR_SUCCESS)
            Fail("list the subkeys of", path, code);
        names.emplace_back(name.data(), length);
    }
}

bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
    // An ordinal comparison does not depend on the user's language settings. The lengths are
    // passed along, so the strings need no terminating NUL.
    return CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_EQUAL;
}

bool LessIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_LESS_THAN;
}

// "A\B" gives "A" and "B"; an empty path gives no parts at all, which storedPathInView relies on
// to recognise the hive's own top key.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // start ends one past the size, after the last part. A path ending in a backslash reaches
    // start == size and yields a final empty part: "A\" gives "A" and "".
    while (start <= path.size() && !path.empty()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

Win32Hive::Win32Hive(RootKey root, Access access, std::string base)
    : root_(root), access_(access), base_(std::move(base)) {}

// Base "A" and path "B\C" give "A\B\C". An empty path means the base itself, without a trailing
// backslash, and if both are empty the result is empty and stands for the root key.
std::string Win32Hive::fullPath(const std::string& path) const {
    if (base_.empty() || path.empty())
        return base_.empty() ? path : base_;
    return base_ + "\\" + path;
}

// Called before a changing method touches the registry, so a read-only hive fails with this
// message and nothing half done.
void Win32Hive::requireWritable(const std::string& path) const {
    if (!writable())
        throw HiveError("registry: " + RootLabel(root_) + " is open for reading only: " + path);
}

bool Win32Hive::keyExists(const std::string& path) {
    Key key;
    return OpenForReading(root_, fullPath(path), key);
}

void Win32Hive::createKey(const std::string& path) {
    requireWritable(path);
    Key key;
    // Missing parent keys are created on the way, and a key that already exists is simply opened,
    // with its values left as they are.
    const LONG code = RegCreateKeyExW(RootHandle(root_), Widen(fullPath(path)).c_str(), 0, nullptr, 0,
                                      KEY_WRITE | kView, nullptr, key.out(), nullptr);
    if (code != ERROR_SUCCESS)
        Fail("create", path, code);
}

bool Win32Hive::deleteKey(const std::string& path) {
    requireWritable(path);
    const std::string full = fullPath(path);
    // An empty full path would aim the tree deletion at the whole root. The test is on the full
    // path, so in a hive with a base an empty path does delete the base key.
    if (full.empty())
        throw HiveError("registry: the root key " + RootLabel(root_) + " cannot be deleted");
    if (!keyExists(path))
        return false;
    const LONG code = RegDeleteTreeW(RootHandle(root_), Widen(full).c_str());
    // The key can vanish between the check above and this call; that too counts as nothing to
    // delete.
    if (code == ERROR_FILE_NOT_FOUND)
        return false;
    if (code != ERROR_SUCCESS)
        Fail("delete", path, code);
    return true;
}

std::optional<Value> Win32Hive::value(const std::string& path, const std::string& name) {
    Key key;
    if (!OpenForReading(root_, fullPath(path), key))
        return std::nullopt;
    // Empty for a missing value just as for a missing key. An empty name reads the key's default
    // value.
    return QueryValue(key.get(), path, Widen(name));
}

void Win32Hive::setValue(const std::string& path, const std::string& name, const Value& value) {
    requireWritable(path);
    Key key;
    // Opens and never creates, so the key must exist beforehand, through createKey if need be.
    // Only the right to set values is asked for.
    const LONG opened = RegOpenKeyExW(RootHandle(root_), Widen(fullPath(path)).c_str(), 0, KEY_SET_VALUE | kView, key.out());
    if (opened == ERROR_FILE_NOT_FOUND)
        throw HiveError("registry: no such key: " + path);
    if (opened != ERROR_SUCCESS)
        Fail("open", path, opened);
    // For strings the converted bytes include the terminating NUL, and the size passed below
    // counts it, as the registry expects.
    const std::vector<unsigned char> data = ToRegistryData(value);
    const LONG code = RegSetValueExW(key.get(), Widen(name).c_str(), 0, DWORD(value.type), data.data(), DWORD(data.size()));
    if (code != ERROR_SUCCESS)
        Fail("write a value of", path, code);
}

bool Win32Hive::deleteValue(const std::string& path, const std::string& name) {
    requireWritable(path);
    Key key;
    const LONG opened = RegOpenKeyExW(RootHandle(root_), Widen(fullPath(path)).c_str(), 0, KEY_SET_VALUE | kView, key.out());
    if (opened == ERROR_FILE_NOT_FOUND)
        return false;
    if (opened != ERROR_SUCCESS)
        Fail("open", path, opened);
    const LONG code = RegDeleteValueW(key.get(), Widen(name).c_str());
    // A missing value and a missing key both give false, so deleting twice does no harm.
    if (code == ERROR_FILE_NOT_FOUND)
        return false;
    if (code != ERROR_SUCCESS)
        Fail("delete a value of", path, code);
    return true;
}

std::vector<NamedValue> Win32Hive::values(const std::string& path) {
    std::vector<NamedValue> found;
    Key key;
    if (!OpenForReading(root_, fullPath(path), key))
        return found;
    // Only names are enumerated here; type and data come from QueryValue, which copes with values
    // of changing size and converts strings.
    std::wstring name(QueryKeyInfo(key.get(), path).valueName + 1, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = DWORD(name.size());
        const LONG code = RegEnumValueW(key.get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (code == ERROR_NO_MORE_ITEMS)
            return found;
        if (code != ERROR_SUCCESS)
            Fail("list the values of", path, code);
        const std::wstring valueName(name.data(), length);
        // Asked for by its UTF-16 name, since narrowing may replace unpaired surrogates and the
        // value would not be found again. A value deleted since it was listed is left out.
        if (std::optional<Value> value = QueryValue(key.get(), path, valueName))
            found.push_back(NamedValue{text::Utf8FromWide(valueName), std::move(*value)});
    }
}

std::vector<std::string> Win32Hive::subkeys(const std::string& path) {
    Key key;
    if (!OpenForReading(root_, fullPath(path), key))
        return {};
    std::vector<std::wstring> names = SubkeyNames(key.get(), path);
    // Windows promises no order for enumerated subkeys, so they are sorted, without regard to
    // case, to give callers a stable list.
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    std::vector<std::string> narrow;
    for (const std::wstring& name : names)
        narrow.push_back(text::Utf8FromWide(name));
    return narrow;
}

std::optional<std::string> Win32Hive::storedPath(const std::string& path) {
    // The whole walk in one view: the parents of a key may be in both views and the key in one.
    for (REGSAM view : ReadViews(root_))
        if (std::optional<std::string> stored = storedPathInView(view, path))
            return stored;
    return std::nullopt;
}

// Finds the stored spelling by looking up each component among the subkeys of its parent. For
// "software\foo", stored as "Software\Foo", the first turn lists the hive's top key and finds
// "Software", the second lists "Software" and finds "Foo". A component without a match ends the
// walk, and storedPath goes on to the next view.
std::optional<std::string> Win32Hive::storedPathInView(unsigned long view, const std::string& path) {
    std::string stored, walked;
    for (const std::string& part : SplitPath(path)) {
        Key key;
        if (!OpenForReading(root_, REGSAM(view), fullPath(walked), key))
            return std::nullopt;
        const std::wstring wanted = Widen(part);
        const std::vector<std::wstring> names = SubkeyNames(key.get(), walked);
        const auto match = std::find_if(names.begin(), names.end(),
                                        [&](const std::wstring& name) { return EqualIgnoringCase(name, wanted); });
        if (match == names.end())
            return std::nullopt;
        walked = stored = stored.empty() ? text::Utf8FromWide(*match) : stored + "\\" + text::Utf8FromWide(*match);
    }
    // A path with components was proved to exist by its last match. An empty one skipped the loop,
    // so its key is opened here; if that works the result is an empty string, which differs from
    // no result.
    Key key;
    if (path.empty() && !OpenForReading(root_, REGSAM(view), fullPath(path), key))
        return std::nullopt;
    return stored;
}

}  // namespace orbitrove::settings
