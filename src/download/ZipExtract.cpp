#include "download/ZipExtract.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fs/Paths.h"
#include "fs/StagingFile.h"
#include "unpack/EntryName.h"
#include "unpack/FileSink.h"
#include "unpack/ZipArchive.h"

namespace orbitrove::download {
namespace {

// One box names at most this many failed entries; a hostile archive may hold thousands.
constexpr std::size_t kReportedEntries = 10;

std::string BareName(const std::string& name) {
    const std::string::size_type slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Writes one entry to a staging file beside its target and renames it over the target once
// complete, so a failure never leaves a half-written catalogue in place of a good one.
void ExtractEntry(unpack::ZipArchive& archive, std::uint64_t index, const std::string& bare,
                  const std::string& directory, std::uint64_t limit) {
    fs::StagingFile file = fs::StagingFile::NewBeside(directory, bare);
    unpack::FileSink sink(file);
    archive.extract(index, sink, unpack::Limits{limit, {}});
    file.commitTo(fs::JoinPath(directory, bare));
}

struct Failure {
    std::string name;
    std::string reason;
};

// One box for every entry that failed, so a hostile archive cannot pile up boxes.
void ReportFailures(const std::vector<Failure>& failures, const std::string& archivePath, ports::Dialogs& dialogs) {
    if (failures.empty())
        return;
    if (failures.size() == 1) {
        dialogs.show(ports::DialogKind::Error, "Cannot extract " + failures[0].name + " from " + archivePath + ": " +
                                                   failures[0].reason);
        return;
    }
    std::string text = "Cannot extract " + std::to_string(failures.size()) + " entries from " + archivePath + ":";
    for (std::size_t i = 0; i < failures.size() && i < kReportedEntries; ++i)
        text += "\r\n" + failures[i].name + ": " + failures[i].reason;
    if (failures.size() > kReportedEntries)
        text += "\r\n... and " + std::to_string(failures.size() - kReportedEntries) + " more";
    dialogs.show(ports::DialogKind::Error, text);
}

}  // namespace

bool ExtractResult::wrote(const std::string& bareName) const {
    return std::any_of(written.begin(), written.end(),
                       [&](const std::string& name) { return unpack::SameName(name, bareName); });
}

bool ExtractResult::failed(const std::string& bareName) const {
    return std::any_of(skipped.begin(), skipped.end(),
                       [&](const std::string& name) { return unpack::SameName(BareName(name), bareName); });
}

ExtractResult ExtractArchive(const std::string& archivePath, const std::string& baseDirectory, ports::Dialogs& dialogs,
                             std::uint64_t entrySizeLimit) {
    ExtractResult result;
    const std::string directory = baseDirectory.empty() ? std::string(".") : baseDirectory;
    std::optional<unpack::ZipArchive> archive;
    try {
        archive.emplace(archivePath);
    } catch (const unpack::UnpackError& error) {
        dialogs.show(ports::DialogKind::Error, "Cannot open archive " + archivePath + ": " + error.what());
        return result;
    }
    result.opened = true;

    std::vector<Failure> failures;
    for (std::uint64_t index = 0, count = archive->entries(); index < count; ++index) {
        // Folders, links and names that would step out of the base directory are not catalogue files.
        const std::optional<std::string> bare = archive->fileName(index);
        if (!bare)
            continue;
        try {
            ExtractEntry(*archive, index, *bare, directory, entrySizeLimit);
            result.written.push_back(*bare);
        } catch (const std::exception& error) {
            const std::string name = archive->name(index).value_or(*bare);
            failures.push_back({name, error.what()});
            result.skipped.push_back(name);
        }
    }
    ReportFailures(failures, archivePath, dialogs);
    return result;
}

}  // namespace orbitrove::download
