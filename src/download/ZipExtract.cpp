#include "download/ZipExtract.h"

#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <string>
#include <vector>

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

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// The part after the last "/" or "\": archives made on either system name folders with one of them.
std::string BareName(const std::string& name) {
    const auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool IsLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

std::string ArchiveError(zip_t* archive) { return zip_strerror(archive); }

std::string EntryError(zip_file_t* entry) { return zip_file_strerror(entry); }

// Writes one entry to a temporary file beside its target and renames it over the target
// once complete, so a failure never leaves a half-written catalogue in place of a good one.
void ExtractEntry(zip_t* archive, zip_uint64_t index, const std::string& target, const std::string& directory,
                  std::vector<char>& buffer) {
    Entry entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        throw FileError(ArchiveError(archive));
    const std::string temporary = TemporarySibling(directory, BareName(target));
    try {
        OutputFile file(temporary);
        for (;;) {
            const zip_int64_t read = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (read < 0)
                throw FileError(EntryError(entry.get()));
            if (read == 0)
                break;
            file.write(buffer.data(), static_cast<std::size_t>(read));
        }
        file.close();
        ReplaceFile(temporary, target);
    } catch (...) {
        RemoveFile(temporary);
        throw;
    }
}

}  // namespace

void ExtractArchive(const std::string& archivePath, const std::string& baseDirectory, ports::Dialogs& dialogs) {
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
        return;
    }

    std::vector<char> buffer(kBlock);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (!rawName)
            continue;
        const std::string name = rawName;
        const std::string bare = BareName(name);
        // Folders, links and names that would step out of the base directory are not catalogue files.
        if (bare.empty() || bare == "." || bare == ".." || IsLink(archive.get(), index))
            continue;
        const std::string target = fs::JoinPath(directory, bare);
        try {
            ExtractEntry(archive.get(), index, target, directory, buffer);
        } catch (const std::exception& error) {
            dialogs.show(ports::DialogKind::Error,
                         "Cannot extract " + name + " from " + archivePath + ": " + error.what());
            return;
        }
    }
}

}  // namespace orbitrove::download
