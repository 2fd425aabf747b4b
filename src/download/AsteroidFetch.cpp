#include "download/AsteroidFetch.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "fs/Files.h"
#include "fs/StagingFile.h"
#include "download/HttpFetch.h"
#include "download/ZipExtract.h"
#include "catalog/AsteroidFtp.h"
#include "download/net/FtpClient.h"
#include "fs/Paths.h"

namespace orbitrove::download {

namespace {

using catalog::AsteroidForm;
using catalog::FtpCompletion;

std::int32_t ProgressMaximum(std::int64_t announced) {
    if (announced < 0)
        return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>(announced, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void ReportHostUnreachable(ports::Dialogs& dialogs, ports::StatusLog& log) {
    dialogs.show(ports::DialogKind::Error, kHostUnreachable);
    log.appendLine(kAsteroidFailureLine);
}

void ReportDownloadAborted(ports::Dialogs& dialogs, ports::StatusLog& log) {
    dialogs.show(ports::DialogKind::Error, kDownloadAborted);
    log.appendLine(kAsteroidFailureLine);
}

void ReportBytesTransferred(ports::StatusLog& log, std::uint64_t count, const std::string& asteroidType) {
    log.appendLine(std::to_string(count) + " bytes transferred");
    log.appendToLastLine(" (" + asteroidType + ")");
}

namespace {

// Unpacks the archive; false when its catalogue entry could not be written. The extraction has
// named the entry in its box already, so only the status line says the transfer failed.
bool ExtractCatalogue(const std::string& archive, const std::string& directory, AsteroidForm form,
                      AsteroidFetchContext& context) {
    const ExtractResult result = ExtractArchive(archive, directory, context.dialogs);
    if (!result.failed(std::string(catalog::Info(form).fileName)))
        return true;
    context.log.appendLine(kAsteroidFailureLine);
    return false;
}

}  // namespace

void RunAsteroidFetch(AsteroidFetchContext& context) {
    const std::optional<AsteroidForm> form = catalog::FormForType(context.asteroidType);
    if (!form)
        return;
    const catalog::AsteroidFtpRow& row = catalog::FtpRow(*form);
    const BuiltinSettings& builtins = context.builtins;

    std::string directory = context.downloadPath;
    if (catalog::Info(*form).placement == catalog::Placement::HostDataDirectory) {
        directory.clear();
        context.hostDataDirectory(directory, context.downloadPath, context.dialogs);
        // SkyMap Pro is registered but its Data directory is gone: it said so; nothing goes to a drive's root.
        if (directory.empty())
            return;
    }
    const std::string localPath = fs::JoinPath(directory, std::string(row.localFile));
    const std::string remoteFile(row.remoteFile);
    const std::string& server = row.server == catalog::FtpServer::Mpcorb ? builtins.mpcorbServer : builtins.astorbServer;

    net::FtpClient& client = context.client;
    client.setTimeouts(builtins.timeouts);
    try {
        client.connect(server, builtins.ftpPort, builtins.ftpUser, builtins.anonymousPassword);
        client.changeDir(std::string(row.remoteDirectory));
        const std::int64_t announced = client.size(remoteFile);
        context.ftpFileSize = ProgressMaximum(announced);
        // The scratch form's local file is removed on every failure: a partial one must not fill
        // the disk, and it is no catalogue. The archives stay as they arrived, whole or not.
        std::optional<fs::StagingFile> scratch;
        if (row.completion == FtpCompletion::ReplaceCatalogue)
            scratch.emplace(fs::StagingFile::FilledByAnother(localPath));
        // The report gives what reached the file, also when the server announced no size.
        const std::uint64_t written = client.retrieve(remoteFile, localPath);
        // Fewer bytes than announced is a cut transfer, whatever the final reply says.
        const bool shortFile = announced >= 0 && written < static_cast<std::uint64_t>(announced);
        if (client.lastReplyCode() != 226 || shortFile) {
            ReportDownloadAborted(context.dialogs, context.log);
            return;
        }
        switch (row.completion) {
        case FtpCompletion::ExtractWithFloppyOffer:
            if (!ExtractCatalogue(localPath, directory, *form, context))
                return;
            ReportBytesTransferred(context.log, written, context.asteroidType);
            if (context.asteroidFloppyChecked &&
                context.dialogs.show(ports::DialogKind::Confirm, kFloppyQuestion, ports::DialogButtons::OkCancel) ==
                    ports::DialogResult::Ok) {
                // The archive as written (its name differs in case from the remote one); the copy's
                // outcome is not reported.
                fs::CopyFileReplacing(localPath, FloppyPath(builtins, std::string(catalog::kFloppyArchiveName)));
            }
            break;
        case FtpCompletion::ReplaceCatalogue:
            // One rename: the old catalogue stays whole until the new one takes its name.
            scratch->commitTo(fs::JoinPath(directory, std::string(catalog::Info(*form).fileName)));
            ReportBytesTransferred(context.log, written, context.asteroidType);
            break;
        case FtpCompletion::Extract:
            if (!ExtractCatalogue(localPath, directory, *form, context))
                return;
            ReportBytesTransferred(context.log, written, context.asteroidType);
            break;
        }
    } catch (const net::FtpError&) {
        ReportHostUnreachable(context.dialogs, context.log);
    }
}

}  // namespace orbitrove::download
