#include "applet/FolderListing.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace orbitrove::applet {

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// The fixed and network drives ("C:\" ...): floppies, optical drives and RAM disks are no
// place for downloads.
std::vector<std::string> Drives() {
    std::vector<std::string> drives;
    wchar_t buffer[512];
    const DWORD length = GetLogicalDriveStringsW(DWORD(std::size(buffer)), buffer);
    if (length == 0 || length > std::size(buffer))
        return drives;
    for (const wchar_t* drive = buffer; *drive; drive += wcslen(drive) + 1) {
        const UINT type = GetDriveTypeW(drive);
        if (type == DRIVE_FIXED || type == DRIVE_REMOTE)
            drives.push_back(Utf8(drive));
    }
    return drives;
}

}  // namespace

FolderListing::FolderListing() : roots_(Drives()) {}

void FolderListing::setMountTable(const std::string&) {}

bool FolderListing::listed(const std::string& name, bool) const { return !name.empty() && name.front() != '.'; }

std::vector<std::string> FolderListing::folders(const std::string& directory, bool atRoot) const {
    std::vector<std::string> names;
    std::error_code error;
    const std::filesystem::path path(std::u8string(directory.begin(), directory.end()));
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        const DWORD attributes = GetFileAttributesW(it->path().c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            continue;
        const std::string name = Utf8(it->path().filename().wstring());
        if (listed(name, atRoot))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

std::vector<std::string> FolderListing::pathParts(const std::string& directory) const {
    // "C:\a\b" as "C:", "a", "b"; either separator.
    std::vector<std::string> parts;
    std::string part;
    for (char c : directory) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::string FolderListing::topPath(const std::string& top) { return top + "\\"; }

bool FolderListing::topsAreDrives() { return true; }

}  // namespace orbitrove::applet
