#include "download/AsteroidFetch.h"

#include <algorithm>
#include <limits>

#include "fs/Files.h"
#include "download/HttpFetch.h"
#include "download/ZipExtract.h"
#include "download/net/FtpClient.h"
#include "fs/Paths.h"

namespace orbitrove::download {

namespace {

enum class Server { Mpcorb, Astorb };
enum class Completion { ExtractWithFloppyOffer, ReplaceAstorb, Extract };

struct CatalogRow {
    const char* type;
    Server server;
    const char* remoteDirectory;
    const char* remoteFile;
    bool inHostDataDirectory;  // else the download directory
    const char* localFile;
    Completion completion;
};

constexpr CatalogRow kRows[] = {
    {"SkyMap.cat", Server::Mpcorb, "pub/MPCORB/", "SkyMap.ZIP", false, "SkyMap.zip", Completion::ExtractWithFloppyOffer},
    {"ASTORB.DAT", Server::Astorb, "pub/elgb/", "astorb.dat", true, "ASTORB.tmp", Completion::ReplaceAstorb},
    {"MPCORB.DAT", Server::Mpcorb, "pub/MPCORB/", "MPCORB.ZIP", true, "MPCORB.ZIP", Completion::Extract},
};

// The type must equal a row's name exactly, letter case included.
const CatalogRow* FindRow(const std::string& asteroidType) {
    for (const CatalogRow& row : kRows)
        if (asteroidType == row.type)
            return &row;
    return nullptr;
}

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

void RunAsteroidFetch(AsteroidFetchContext& context) {
    const CatalogRow* row = FindRow(context.asteroidType);
    if (!row)
        return;
    const BuiltinSettings& builtins = context.builtins;

    std::string directory = context.downloadPath;
    if (row->inHostDataDirectory) {
        directory.clear();
        context.hostDataDirectory(directory, context.downloadPath, context.dialogs);
        // SkyMap Pro is registered but its Data directory is gone: it said so; nothing goes to a drive's root.
        if (directory.empty())
            return;
    }
    const std::string localPath = fs::JoinPath(directory, row->localFile);
    const std::string& server = row->server == Server::Mpcorb ? builtins.mpcorbServer : builtins.astorbServer;

    net::FtpClient& client = context.client;
    client.setTimeouts(builtins.timeouts);
    try {
        client.connect(server, builtins.ftpPort, builtins.ftpUser, builtins.anonymousPassword);
        client.changeDir(row->remoteDirectory);
        context.ftpFileSize = ProgressMaximum(client.size(row->remoteFile));
        // The report gives what reached the file, also when the server announced no size or a wrong one.
        const std::uint64_t written = client.retrieve(row->remoteFile, localPath);
        if (client.lastReplyCode() != 226) {
            ReportDownloadAborted(context.dialogs, context.log);
            return;
        }
        switch (row->completion) {
        case Completion::ExtractWithFloppyOffer:
            ExtractArchive(localPath, directory, context.dialogs);
            ReportBytesTransferred(context.log, written, context.asteroidType);
            if (context.asteroidFloppyChecked &&
                context.dialogs.show(ports::DialogKind::Confirm, kFloppyQuestion, ports::DialogButtons::OkCancel) ==
                    ports::DialogResult::Ok) {
                // The archive as written (its name differs in case from the remote one); the copy's
                // outcome is not reported.
                fs::CopyFileReplacing(localPath, FloppyPath(builtins, "SkyMap.ZIP"));
            }
            break;
        case Completion::ReplaceAstorb:
            // One rename: the old catalogue stays whole until the new one takes its name.
            fs::ReplaceFile(localPath, fs::JoinPath(directory, "ASTORB.DAT"));
            ReportBytesTransferred(context.log, written, context.asteroidType);
            break;
        case Completion::Extract:
            ExtractArchive(localPath, directory, context.dialogs);
            ReportBytesTransferred(context.log, written, context.asteroidType);
            break;
        }
    } catch (const net::FtpError&) {
        ReportHostUnreachable(context.dialogs, context.log);
    }
}

}  // namespace orbitrove::download
