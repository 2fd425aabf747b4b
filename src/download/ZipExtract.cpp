#include "download/ZipExtract.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "download/ZipEntryName.h"
#include "fs/Files.h"
#include "fs/Paths.h"

namespace orbitrove::download {
namespace {

using fs::FileError;
using fs::OutputFile;
using fs::RemoveFile;
using fs::ReplaceFile;
using fs::TemporarySibling;

constexpr std::size_t kBlock = 256 * 1024;
// One box names at most this many failed entries; a hostile archive may hold thousands.
constexpr std::size_t kReportedEntries = 10;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

bool IsLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

std::string ArchiveError(zip_t* archive) { return zip_strerror(archive); }

std::string EntryError(zip_file_t* entry) { return zip_file_strerror(entry); }

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The size the archive's directory gives for the entry, checked against the limit before any
// byte is unpacked.
std::uint64_t DeclaredSize(zip_t* archive, zip_uint64_t index, std::uint64_t limit) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        throw FileError(ArchiveError(archive));
    if (!(stat.valid & ZIP_STAT_SIZE))
        return limit;
    if (stat.size > limit)
        throw FileError("it unpacks to " + std::to_string(stat.size) + " bytes, more than the " +
                        std::to_string(limit) + " allowed for one entry");
    return stat.size;
}

// Writes one entry to a temporary file beside its target and renames it over the target
// once complete, so a failure never leaves a half-written catalogue in place of a good one.
// The unpacked bytes never exceed the declared size: a bomb stops at its first excess block.
void ExtractEntry(zip_t* archive, zip_uint64_t index, const std::string& bare, const std::string& directory,
                  std::uint64_t limit, std::vector<char>& buffer) {
    const std::uint64_t declared = DeclaredSize(archive, index, limit);
    Entry entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        throw FileError(ArchiveError(archive));
    const std::string temporary = TemporarySibling(directory, bare);
    try {
        OutputFile file(temporary);
        std::uint64_t total = 0;
        for (;;) {
            const zip_int64_t read = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (read < 0)
                throw FileError(EntryError(entry.get()));
            if (read == 0)
                break;
            total += static_cast<std::uint64_t>(read);
            if (total > declared)
                throw FileError("it unpacks to more than its declared " + std::to_string(declared) + " bytes");
            file.write(buffer.data(), static_cast<std::size_t>(read));
        }
        file.close();
        ReplaceFile(temporary, fs::JoinPath(directory, bare));
    } catch (...) {
        RemoveFile(temporary);
        throw;
    }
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
    const std::string wanted = Lower(bareName);
    return std::any_of(written.begin(), written.end(), [&](const std::string& name) { return Lower(name) == wanted; });
}

bool ExtractResult::failed(const std::string& bareName) const {
    const std::string wanted = Lower(bareName);
    return std::any_of(skipped.begin(), skipped.end(), [&](const std::string& name) {
        const std::string::size_type slash = name.find_last_of("/\\");
        return Lower(slash == std::string::npos ? name : name.substr(slash + 1)) == wanted;
    });
}

ExtractResult ExtractArchive(const std::string& archivePath, const std::string& baseDirectory, ports::Dialogs& dialogs,
                             std::uint64_t entrySizeLimit) {
    ExtractResult result;
    const std::string directory = baseDirectory.empty() ? std::string(".") : baseDirectory;
    int openError = 0;
    // No ZIP_CHECKCONS: it refuses sound archives whose entries carry data descriptors (zip -fd),
    // which unzip reads. A damaged entry still fails its checksum at the end of its read.
    Archive archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &openError));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        dialogs.show(ports::DialogKind::Error, "Cannot open archive " + archivePath + ": " + reason);
        return result;
    }
    result.opened = true;

    std::vector<char> buffer(kBlock);
    std::vector<Failure> failures;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (!rawName)
            continue;
        const std::string name = rawName;
        const auto bare = ExtractedName(name);
        // Folders, links and names that would step out of the base directory are not catalogue files.
        if (!bare || IsLink(archive.get(), index))
            continue;
        try {
            ExtractEntry(archive.get(), index, *bare, directory, entrySizeLimit, buffer);
            result.written.push_back(*bare);
        } catch (const std::exception& error) {
            failures.push_back({name, error.what()});
            result.skipped.push_back(name);
        }
    }
    ReportFailures(failures, archivePath, dialogs);
    return result;
}

}  // namespace orbitrove::download
