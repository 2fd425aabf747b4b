#include "update/Updater.h"

#include <memory>

#include "fs/Files.h"
#include "fs/StagingFile.h"
#include "update/CatalogueWriter.h"
#include "update/Politeness.h"
#include "update/SourceState.h"
#include "update/TrailingCheck.h"

namespace orbitrove::update {

namespace {

void AddNote(std::string& reason, const std::string& note) {
    if (!note.empty())
        reason += (reason.empty() ? "" : "; ") + note;
}

// --- Fetch: the transfer into a staging file beside the target ---------------------------

// The staging file holds the catalogue itself once the transfer is complete. The check comes
// after the file, so it is destroyed first and lets go of the file before the file goes.
struct Fetched {
    TransferResult transfer;
    std::unique_ptr<fs::StagingFile> catalogue;
    std::unique_ptr<TrailingCheck> check;  // reads the catalogue back as it is written; null: none
};

// The staging file the catalogue is written to, its check trailing the writes.
std::unique_ptr<fs::StagingFile> CatalogueFile(const Target& target, const UpdateOptions& options, Fetched& fetched) {
    auto file = std::make_unique<fs::StagingFile>(fs::StagingFile::NewBeside(target.directory, target.fileName));
    if (std::unique_ptr<ContentCheck> check = options.validate ? options.validate(target) : nullptr)
        fetched.check = std::make_unique<TrailingCheck>(std::move(check), *file);
    return file;
}

// Throws for disk and unpacking failures after the transfer; the staging files go with their owners.
Fetched Fetch(const Target& target, const TransferRequest& request, const UpdateOptions& options) {
    Fetched fetched;
    const std::uint64_t cap = CatalogueCap(target.kind, options.maxCatalogueBytes);
    if (target.packing == catalog::Packing::Zip) {
        // libzip needs the whole archive: it lands beside the target and goes once unpacked.
        fs::StagingFile archive = fs::StagingFile::NewBeside(target.directory, target.fileName + ".zip");
        CatalogueWriter sink(archive, catalog::Packing::Plain, cap);
        fetched.transfer = FetchOverHttp(request, options.network, sink, options.progress);
        if (fetched.transfer.status != TransferStatus::Complete)
            return fetched;
        archive.close();
        fetched.catalogue = CatalogueFile(target, options, fetched);
        ExtractZipEntry(archive.path(), target.fileName, *fetched.catalogue,
                        {cap, StopWhenRefused(fetched.check.get())});
        return fetched;
    }
    fetched.catalogue = CatalogueFile(target, options, fetched);
    CatalogueWriter sink(*fetched.catalogue, target.packing, cap,
                         StopWhenRefused(fetched.check.get()));
    fetched.transfer = FetchOverHttp(request, options.network, sink, options.progress);
    return fetched;
}

// --- One catalogue's run: decide, fetch, check, replace, register, record -----------------

// The state as loaded, changed by the steps and saved once at the end.
struct CatalogueRun {
    const Target& target;
    const UpdateOptions& options;
    schedule::PolicySettings policy;
    schedule::TimePoint now;
    SourceState state;
    UpdateReport report;
    std::string notes;          // on damaged state values: added to the reason at the end
    bool askedMove = false;     // the address asked was a remembered move, not the setting
    bool sourceFailed = false;  // the address asked gave no catalogue that passed the check
    bool interrupted = false;   // stopped on request: neither a failure nor a success of the source
    bool sentValidators = false;  // the request was conditional on the file in place
    schedule::Reply reply;      // none, unless a transfer got one
    TransferResult transfer;
};

CatalogueRun Start(const Target& target, const UpdateOptions& options) {
    CatalogueRun run{target, options, options.policy, {}, {}, {}, {}, false, false, false, false, {}, {}};
    run.policy.force = options.force;
    run.now = std::chrono::floor<std::chrono::seconds>(options.now ? options.now() : schedule::Clock::now());
    run.report.kind = target.name;
    run.report.file = target.path;
    run.report.source = target.url;
    return run;
}

// False when the store cannot be read at all; a damaged value only adds a note.
bool LoadState(CatalogueRun& run) {
    // Without a store the state would go to a file nobody chose: refuse instead.
    if (run.options.locations.currentUser.empty()) {
        run.report.reason = "No settings store was given for the updater's state";
        return false;
    }
    try {
        run.state = LoadSourceState(run.options.locations, run.target.name, &run.notes);
    } catch (const std::exception& error) {
        run.report.reason = StoreUnreadable(run.options.locations, error).what();
        return false;
    }
    const SourceState& state = run.state;
    run.report.wasFailing = state.failingSince.has_value() || state.heldUntil.has_value() || state.outcome == "failed";
    // Validators and a remembered move belong to the address they came from.
    if (state.source != run.target.url) {
        run.state = SourceState{};
        run.state.source = run.target.url;
    }
    run.report.failingSince = run.state.failingSince;
    if (!run.options.force && !run.state.movedTo.empty())
        run.report.source = run.state.movedTo;
    return true;
}

bool Due(CatalogueRun& run) {
    const schedule::Decision decision = DecideFetch(run.state, run.target, run.now, run.policy);
    if (decision.fetch)
        return true;
    // Nothing asked, nothing changed: the state keeps the last attempt's outcome.
    const bool held = run.state.heldUntil && run.now < *run.state.heldUntil;
    run.report.outcome = held ? CatalogueOutcome::HeldBack : CatalogueOutcome::NotDue;
    run.report.reason = decision.message;
    return false;
}

TransferRequest RequestFor(CatalogueRun& run) {
    TransferRequest request;
    run.askedMove = !run.options.force && !run.state.movedTo.empty();
    request.url = run.askedMove ? run.state.movedTo : run.target.url;
    run.report.source = request.url;
    request.acceptCompressed = run.target.packing == catalog::Packing::Plain;
    // Without the file in place a 304 would leave no catalogue at all.
    if (!run.options.force && fs::RegularFileSize(run.target.path)) {
        request.etag = run.state.etag;
        request.lastModified = run.state.lastModified;
    }
    run.sentValidators = !request.etag.empty() || !request.lastModified.empty();
    return request;
}

// The check's verdict on the complete file; its reason is a note on a success.
bool Passed(CatalogueRun& run, Fetched& fetched) {
    fetched.catalogue->close();
    if (fetched.check)
        run.report.validation = fetched.check->finish();
    else
        run.report.validation.ok = true;
    run.report.reason = run.report.validation.reason;
    return run.report.validation.ok;
}

void Replace(CatalogueRun& run, fs::StagingFile& catalogue) {
    run.report.bytes = catalogue.size();
    catalogue.commitTo(run.target.path);
    run.report.replaced = true;
    run.report.outcome = CatalogueOutcome::Updated;
}

void Register(CatalogueRun& run) {
    if (!run.options.registerWithHost)
        return;
    try {
        run.options.registerWithHost(run.target);
    } catch (const std::exception& error) {
        run.report.outcome = CatalogueOutcome::Failed;
        run.report.reason = std::string("the new file is in place, but SkyMap Pro was not told of it: ") + error.what();
    }
}

// What a killed run left beside the catalogue; a live run's staging file is younger than a
// deadline, and only one run works at a time.
void SweepLeftovers(const CatalogueRun& run) {
    const auto age = run.options.network.deadline;
    fs::SweepStaleStaging(run.target.directory, run.target.fileName, age);
    fs::SweepStaleStaging(run.target.directory, run.target.fileName + ".zip", age);
}

void FetchCheckReplace(CatalogueRun& run) {
    SweepLeftovers(run);
    const TransferRequest request = RequestFor(run);
    try {
        Fetched fetched = Fetch(run.target, request, run.options);
        run.transfer = fetched.transfer;
        run.reply = ReplyOf(fetched.transfer);
        switch (fetched.transfer.status) {
        case TransferStatus::NotModified:
            // Current only against validators of a file in place; unasked, a 304 brings nothing.
            if (run.sentValidators) {
                run.report.outcome = CatalogueOutcome::NotModified;
            } else {
                run.report.reason = "the server answered 304 Not Modified to a request without an ETag or date "
                                    "to compare: no catalogue came";
                run.sourceFailed = true;
            }
            break;
        case TransferStatus::Failed:
            run.report.reason = fetched.transfer.reason;
            run.interrupted = fetched.transfer.reason == kInterruptedReason;
            run.sourceFailed = !run.interrupted;
            break;
        case TransferStatus::Complete:
            run.sourceFailed = !Passed(run, fetched);
            if (run.sourceFailed)
                break;
            Replace(run, *fetched.catalogue);
            Register(run);
            break;
        }
    } catch (const UnpackError& error) {
        run.report.outcome = CatalogueOutcome::Failed;
        run.report.reason = error.what();
        run.sourceFailed = true;  // an archive without the catalogue is the source's fault
    } catch (const std::exception& error) {
        // Disk failures: not the source's fault.
        run.report.outcome = CatalogueOutcome::Failed;
        run.report.reason = error.what();
    }
}

// A move is remembered only once its address delivered a catalogue that passed the check (a
// 304 checks nothing). A remembered move that asks to be asked later keeps its place and holds
// itself; one that fails otherwise is given up, and the setting is asked next time.
void RememberMove(CatalogueRun& run) {
    SourceState& state = run.state;
    if (run.report.replaced) {
        if (!run.transfer.movedTo.empty())
            state.movedTo = run.report.movedTo = run.transfer.movedTo;
        else if (!run.askedMove)
            state.movedTo.clear();  // the setting itself delivered: no move stands
        return;
    }
    if (!run.askedMove || !run.sourceFailed)
        return;
    if (schedule::AsksForLater(run.reply) && state.heldUntil) {
        AddNote(run.report.reason, "held back until " + schedule::FormatUtc(*state.heldUntil) + ": " +
                                       state.movedTo + ", where " + run.target.url + " moved, is asked then");
        return;
    }
    // The setting never refused: the hold this reply brought belonged to the move.
    state.heldUntil.reset();
    state.holdReason.clear();
    run.report.droppedMove = state.movedTo;
    state.movedTo.clear();
    AddNote(run.report.reason, "the remembered move to " + run.report.droppedMove + " failed and is given up: " +
                                   run.target.url + " is asked next time");
}

void RecordAttempt(CatalogueRun& run) {
    SourceState& state = run.state;
    const bool delivered = run.report.replaced || run.report.outcome == CatalogueOutcome::NotModified;
    const std::optional<schedule::TimePoint> lastSuccess = state.lastSuccess;
    schedule::RecordReply(state, run.reply, run.now, run.policy);
    state.file = run.target.path;
    // A 200 carrying a page of HTML is a good reply but no success.
    state.lastSuccess = delivered ? std::optional(run.now) : lastSuccess;
    if (run.report.outcome != CatalogueOutcome::Failed)
        state.failingSince.reset();
    else if (!state.failingSince)
        state.failingSince = run.now;
    run.report.failingSince = state.failingSince;
    if (run.report.replaced) {
        state.etag = run.transfer.etag;
        state.lastModified = run.transfer.lastModified;
        state.bytes = run.report.bytes;
        state.records = run.report.validation.records;
        state.unit = run.report.validation.unit;
    } else if (run.report.outcome == CatalogueOutcome::NotModified) {
        if (!run.transfer.etag.empty())
            state.etag = run.transfer.etag;
        if (!run.transfer.lastModified.empty())
            state.lastModified = run.transfer.lastModified;
    }
}

// The run that got a hold says how long it lasts (a move's hold is said by RememberMove).
void SayHold(CatalogueRun& run) {
    const SourceState& state = run.state;
    if (run.askedMove || !state.heldUntil || *state.heldUntil <= run.now)
        return;
    AddNote(run.report.reason, "held back until " + schedule::FormatUtc(*state.heldUntil));
}

void Save(CatalogueRun& run) {
    run.state.outcome = std::string(OutcomeName(run.report.outcome));
    run.state.reason = run.report.reason;
    try {
        SaveSourceState(run.options.locations, run.target.name, run.state);
    } catch (const std::exception& error) {
        AddNote(run.report.reason, std::string("the updater's state was not saved: ") + error.what());
    }
}

}  // namespace

std::string_view OutcomeName(CatalogueOutcome outcome) {
    switch (outcome) {
    case CatalogueOutcome::Updated: return "updated";
    case CatalogueOutcome::NotModified: return "not modified";
    case CatalogueOutcome::NotDue: return "not due";
    case CatalogueOutcome::HeldBack: return "held back";
    case CatalogueOutcome::Failed: return "failed";
    }
    return "failed";
}

UpdateOptions OptionsFor(const UpdaterSettings& settings) {
    UpdateOptions options;
    options.locations = settings.locations;
    options.policy = settings.policy;
    options.network = settings.network;
    options.maxCatalogueBytes = settings.maxCatalogueBytes;
    return options;
}

UpdateReport UpdateCatalogue(const Target& target, const UpdateOptions& options) {
    CatalogueRun run = Start(target, options);
    if (LoadState(run) && Due(run)) {
        FetchCheckReplace(run);
        // A stopped run says nothing of its source: the state stays as the last real attempt left it.
        if (!run.interrupted) {
            RecordAttempt(run);
            RememberMove(run);
            SayHold(run);
            Save(run);
        }
    }
    AddNote(run.report.reason, run.notes);
    return run.report;
}

}  // namespace orbitrove::update
