#include "update/Updater.h"

#include <sys/stat.h>

#include <memory>

#include "fs/StagingFile.h"
#include "update/BodyWriter.h"
#include "update/Politeness.h"
#include "update/SourceState.h"

namespace orbitrove::update {

namespace {

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Fetches into a staging file that holds the catalogue itself once the transfer is complete.
struct Fetched {
    TransferResult transfer;
    std::unique_ptr<ContentCheck> check;  // fed the catalogue's bytes as they are written
    std::unique_ptr<fs::StagingFile> catalogue;
};

std::unique_ptr<fs::StagingFile> CatalogueFile(const Target& target, const UpdateOptions& options, Fetched& fetched) {
    auto file = std::make_unique<fs::StagingFile>(target.directory, target.fileName);
    fetched.check = options.validate ? options.validate(target) : nullptr;
    if (fetched.check)
        file->watch([check = fetched.check.get()](std::string& piece) { check->take(piece); });
    return file;
}

Fetched Fetch(const Target& target, const TransferRequest& request, const UpdateOptions& options) {
    Fetched fetched;
    if (target.packing == catalog::Packing::Zip) {
        // libzip needs the whole archive: it lands beside the target and goes once unpacked.
        fs::StagingFile archive(target.directory, target.fileName + ".zip");
        CatalogueWriter sink(archive, catalog::Packing::Plain, options.maxCatalogueBytes);
        fetched.transfer = Transfer(request, options.network, sink, options.progress);
        if (fetched.transfer.status != TransferStatus::Complete)
            return fetched;
        archive.close();
        fetched.catalogue = CatalogueFile(target, options, fetched);
        ExtractZipEntry(archive.path(), target.fileName, *fetched.catalogue,
                        {options.maxCatalogueBytes, StopWhenRefused(fetched.check.get())});
        return fetched;
    }
    fetched.catalogue = CatalogueFile(target, options, fetched);
    CatalogueWriter sink(*fetched.catalogue, target.packing, options.maxCatalogueBytes,
                         StopWhenRefused(fetched.check.get()));
    fetched.transfer = Transfer(request, options.network, sink, options.progress);
    return fetched;
}

void Finish(UpdateReport& report, SourceState& state, const std::string& kind) {
    state.outcome = std::string(OutcomeName(report.outcome));
    state.reason = report.reason;
    try {
        SaveSourceState(kind, state);
    } catch (const std::exception& error) {
        report.reason += std::string(report.reason.empty() ? "" : "; ") + "the updater's state was not saved: " +
                         error.what();
    }
}

}  // namespace

std::string_view OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Updated: return "updated";
    case Outcome::NotModified: return "not modified";
    case Outcome::NotDue: return "not due";
    case Outcome::HeldBack: return "held back";
    case Outcome::Failed: return "failed";
    }
    return "failed";
}

UpdateReport UpdateCatalogue(const Target& target, const UpdateOptions& options) {
    UpdateReport report;
    report.kind = target.name;
    report.file = target.path;
    report.source = target.url;

    SourceState state;
    try {
        state = LoadSourceState(target.name);
    } catch (const std::exception& error) {
        report.reason = std::string("Cannot read the updater's state: ") + error.what();
        return report;
    }
    // Validators and a remembered move belong to the address they came from.
    if (state.source != target.url) {
        state = SourceState{};
        state.source = target.url;
    }
    report.source = state.movedTo.empty() ? target.url : state.movedTo;

    const schedule::TimePoint now = std::chrono::floor<std::chrono::seconds>(schedule::Clock::now());
    schedule::PolicySettings policy = options.policy;
    policy.force = options.force;
    schedule::SourceRecord record = RecordOf(state);
    const schedule::Decision decision = schedule::Decide(record, now, policy);
    if (!decision.fetch) {
        // Nothing asked, nothing changed: the state keeps the last attempt's outcome.
        const bool held = record.heldUntil && now < *record.heldUntil;
        report.outcome = held ? Outcome::HeldBack : Outcome::NotDue;
        report.reason = decision.message;
        return report;
    }
    state.lastAttempt = schedule::FormatUtc(now);
    schedule::Reply reply;  // none, unless a transfer got one

    TransferRequest request;
    request.url = state.movedTo.empty() ? target.url : state.movedTo;
    report.source = request.url;
    request.acceptCompressed = target.packing == catalog::Packing::Plain;
    // Without the file in place a 304 would leave no catalogue at all.
    if (!options.force && FileExists(target.path)) {
        request.etag = state.etag;
        request.lastModified = state.lastModified;
    }

    try {
        Fetched fetched = Fetch(target, request, options);
        const TransferResult& transfer = fetched.transfer;
        reply = ReplyOf(transfer);
        if (!transfer.movedTo.empty()) {
            state.movedTo = transfer.movedTo;
            report.movedTo = transfer.movedTo;
        } else if (!state.movedTo.empty() && transfer.status == TransferStatus::Failed && transfer.responseCode >= 400) {
            // The new address went away: ask the configured one again next time.
            state.movedTo.clear();
        }

        switch (transfer.status) {
        case TransferStatus::NotModified:
            report.outcome = Outcome::NotModified;
            state.lastSuccess = state.lastAttempt;
            if (!transfer.etag.empty())
                state.etag = transfer.etag;
            if (!transfer.lastModified.empty())
                state.lastModified = transfer.lastModified;
            break;
        case TransferStatus::Failed:
            report.reason = transfer.reason;
            break;
        case TransferStatus::Complete: {
            fs::StagingFile& catalogue = *fetched.catalogue;
            catalogue.close();
            if (fetched.check)
                report.validation = fetched.check->finish();
            // A note on tolerated faults on success; why the file was refused otherwise.
            report.reason = report.validation.reason;
            if (!report.validation.ok)
                break;
            report.bytes = catalogue.size();
            catalogue.commitTo(target.path);
            report.replaced = true;
            report.outcome = Outcome::Updated;
            state.lastSuccess = state.lastAttempt;
            state.etag = transfer.etag;
            state.lastModified = transfer.lastModified;
            state.bytes = report.bytes;
            state.records = report.validation.records;
            state.unit = report.validation.unit;
            if (options.registerWithHost) {
                try {
                    options.registerWithHost(target);
                } catch (const std::exception& error) {
                    report.outcome = Outcome::Failed;
                    report.reason = std::string("the new file is in place, but SkyMap Pro was not told of it: ") +
                                    error.what();
                }
            }
            break;
        }
        }
    } catch (const std::exception& error) {
        // Disk and unpacking failures: the staging files are gone with their owners.
        report.outcome = Outcome::Failed;
        report.reason = error.what();
    }
    schedule::RecordReply(record, reply, now, policy);
    KeepRecord(record, state);
    Finish(report, state, target.name);
    return report;
}

}  // namespace orbitrove::update
