#include "applet/posix/MountTable.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace orbitrove::applet {

namespace {

// The kernel writes space, tab, newline and backslash in paths as octal escapes (\040 ...).
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool RamBacked(const std::string& type) { return type == "tmpfs" || type == "ramfs"; }

// Floppy and optical drives by device or file system; a desktop's automounter marks what it
// mounted from a hot-plugged device (a USB stick, a card) with its helper option.
bool RemovableMedia(const std::string& device, const std::string& type, const std::string& options) {
    static const std::regex kDrive("^/dev/(fd|sr|scd|cdrom|dvd)[0-9]*$");
    if (std::regex_match(device, kDrive))
        return true;
    if (type == "iso9660" || type == "udf")
        return true;
    std::istringstream list(options);
    for (std::string option; std::getline(list, option, ',');)
        if (option == "uhelper=udisks2")
            return true;
    return false;
}

}  // namespace

std::set<std::string> UnofferedTopLevelFolders(const std::string& mountTable) {
    std::set<std::string> names;
    if (mountTable.empty())
        return names;
    // /proc files report no size: read line by line until the end.
    std::ifstream file(mountTable);
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;)
            fields.push_back(word);
        if (fields.size() < 4)
            continue;
        const std::string mountPoint = Unescape(fields[1]);
        if (mountPoint.empty() || mountPoint.front() != '/')
            continue;
        std::vector<std::string> parts;
        std::istringstream steps(mountPoint);
        for (std::string part; std::getline(steps, part, '/');)
            if (!part.empty())
                parts.push_back(part);
        if (parts.empty())
            continue;
        const bool topLevel = parts.size() == 1;
        if ((topLevel && RamBacked(fields[2])) || RemovableMedia(Unescape(fields[0]), fields[2], fields[3]))
            names.insert(parts.front());
    }
    return names;
}

}  // namespace orbitrove::applet
