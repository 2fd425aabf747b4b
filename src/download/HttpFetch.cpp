#include "download/HttpFetch.h"

#include <cstdint>
#include <exception>
#include <string_view>
#include <utility>

#include "fs/Files.h"
#include "fs/StagingFile.h"
#include "download/WhilePumping.h"
#include "download/net/HttpClient.h"
#include "settings/AppSettings.h"
#include "fs/Paths.h"

namespace orbitrove::download {

using ports::DialogButtons;
using ports::DialogKind;
using ports::DialogResult;

void CheckUrlAndFetch(const settings::StoreLocations& locations, catalog::Kind kind, HttpFetchContext& context) {
    const std::string url = settings::ReadCatalogUrl(locations, kind);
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

// The body goes to "tmp" as it arrives and then replaces the catalogue in one rename, so the
// old catalogue stays whole until the new one is complete on disk and little is left to write
// at the end. "tmp" is opened with the first write (or at the end of an empty body), so a
// refused reply never touches it. On failure "tmp" is removed, but only when this fetch opened it
// (a directory of that name is not ours to delete).
class ScratchCatalogue : public net::BodySink {
public:
    ScratchCatalogue(const std::string& scratch, std::string target)
        : file_(fs::StagingFile::AtScratchName(scratch)), target_(std::move(target)) {}

    void write(std::string_view block) override { file_.write(block); }
    std::uint64_t size() const { return file_.size(); }

    // The flush to the disk takes as long as the disk needs for what is still unwritten; the
    // window keeps pumping meanwhile instead of freezing.
    void commit(ports::Pump& pump) {
        RunWhilePumping(pump, [&] { file_.commitTo(target_); });
    }

private:
    fs::StagingFile file_;
    std::string target_;
};

}  // namespace

void GetHTTP(const std::string& url, catalog::Kind kind, HttpFetchContext& context) {
    const catalog::Catalogue& info = catalog::Info(kind);
    const std::string fileName(info.fileName);
    const std::string target = fs::JoinPath(context.downloadPath, fileName);
    const std::string scratch = fs::JoinPath(context.downloadPath, "tmp");
    try {
        std::uint64_t size = 0;
        {
            ScratchCatalogue catalogue(scratch, target);
            context.client.get(url, catalogue);
            catalogue.commit(context.client.pump());
            size = catalogue.size();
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
