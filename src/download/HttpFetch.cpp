#include "download/HttpFetch.h"

#include <exception>

#include "fs/Files.h"
#include "download/net/HttpClient.h"
#include "settings/AppSettings.h"
#include "fs/Paths.h"

namespace orbitrove::download {

using ports::DialogButtons;
using ports::DialogKind;
using ports::DialogResult;

void CheckUrlAndFetch(catalog::Kind kind, HttpFetchContext& context) {
    const std::string url = settings::ReadCatalogUrl(kind);
    if (url.empty()) {
        context.dialogs.show(DialogKind::Error, kPleaseSetUrl);
        return;
    }
    // Case-sensitive and untrimmed: "HTTP://", "https://" and " http://" are all refused.
    const std::string scheme = url.substr(0, 6);
    if (scheme == "http:/")
        GetHTTP(url, kind, context);
    else if (scheme == "ftp://")
        context.dialogs.show(DialogKind::Information, kFtpNotSupported);
    else
        context.dialogs.show(DialogKind::Error, kIncorrectProtocol);
}

namespace {

// The body goes to "tmp" and then replaces the catalogue in one rename, so the old catalogue
// stays whole until the new one is complete on disk. On failure "tmp" is removed, unless it
// was something this fetch could not open (a directory of that name is not ours to delete).
void StoreCatalogue(const std::string& body, const std::string& scratch, const std::string& target) {
    bool created = false;
    try {
        fs::OutputFile file(scratch);
        created = true;
        file.write(body);
        file.close();
        fs::ReplaceFile(scratch, target);
    } catch (...) {
        if (created)
            fs::RemoveFile(scratch);
        throw;
    }
}

}  // namespace

void GetHTTP(const std::string& url, catalog::Kind kind, HttpFetchContext& context) {
    const catalog::Catalogue& info = catalog::Info(kind);
    const std::string fileName(info.fileName);
    const std::string target = fs::JoinPath(context.downloadPath, fileName);
    const std::string scratch = fs::JoinPath(context.downloadPath, "tmp");
    try {
        std::size_t size = 0;
        {
            const std::string body = context.client.get(url);
            size = body.size();
            StoreCatalogue(body, scratch, target);
        }
        context.log.appendLine(std::to_string(size));
        context.log.appendToLastLine(" bytes downloaded (" + fileName + ")");

        const bool floppy = kind == catalog::Kind::Comet ? context.cometFloppyChecked : context.satelliteFloppyChecked;
        if (floppy && context.dialogs.show(DialogKind::Confirm, kFloppyQuestion, DialogButtons::OkCancel) ==
                          DialogResult::Ok)
            fs::CopyFileReplacing(target, FloppyPath(context.builtins, fileName));  // a failed copy is not reported
    } catch (const net::HttpSocketError&) {
        context.dialogs.show(DialogKind::Error, kHostCannotBeReached);
        context.log.appendLine("Transfer of " + std::string(info.name) + " data aborted");
    } catch (...) {
        context.dialogs.show(DialogKind::Plain, kUrlWrong);
    }
}

}  // namespace orbitrove::download
