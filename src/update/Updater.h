#pragma once
// One catalogue brought up to date: fetched, unpacked, checked, put in place in one rename,
// registered with the host, and the source's state kept for the next run.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "schedule/Policy.h"
#include "settings/Stores.h"
#include "update/Target.h"
#include "update/Transfer.h"
#include "update/Validation.h"

namespace orbitrove::update {

// NotDue: asked within the minimum interval, skipped. HeldBack: the source refused the last
// time and is left alone until its hold ends or a forced run.
enum class CatalogueOutcome { Updated, NotModified, NotDue, HeldBack, Failed };

// "updated", "not modified", "not due", "held back", "failed": the output's and the state's words.
std::string_view OutcomeName(CatalogueOutcome outcome);

// What the program's main decided (its stores, its clock, its limits) and what this run asks.
struct UpdateOptions {
    // The stores the source's state is kept in, with the Wine prefix chosen; required.
    settings::StoreLocations locations;
    // "Now" for the schedule and the state's times; empty: the system clock. Tests fix it.
    std::function<schedule::TimePoint()> now;
    // No conditional request, the schedule's waits ignored, and the configured source asked
    // rather than a remembered move.
    bool force = false;
    // The minimum interval and the hold after a refusal; its force is taken from force above.
    schedule::PolicySettings policy;
    NetworkOptions network;
    // No catalogue grows past this, unpacked or not: a compressed bomb stops here.
    std::uint64_t maxCatalogueBytes = kDefaultMaxCatalogueBytes;
    ContentCheckFactory validate = CheckCatalogueFormat;
    ProgressCallback progress;
    // Called after the new file is in place; throws when the registration failed.
    std::function<void(const Target&)> registerWithHost;
};

// The options the settings give: their stores, limits and minimum interval; the rest as built in.
UpdateOptions OptionsFor(const UpdaterSettings& settings);

struct UpdateReport {
    std::string kind;
    std::string file;    // the catalogue's full path
    std::string source;  // the address asked
    CatalogueOutcome outcome = CatalogueOutcome::Failed;
    std::uint64_t bytes = 0;  // the new catalogue's size (updated only)
    bool replaced = false;    // the new file took the catalogue's place (also when registering it failed)
    std::string movedTo;      // a permanent redirect's target that delivered: asked from the next run on
    std::string reason;       // why it failed or was skipped, or a note on a success
    ValidationOutcome validation;
    bool wasFailing = false;  // the run before this one failed or was held back
    // Since when the source has been failing or held back, this run included; empty when it succeeded.
    std::optional<schedule::TimePoint> failingSince;
    std::string droppedMove;  // a remembered move given up this run because its address failed (also in reason)
};

// Never throws: every failure comes back as Failed with a reason, the old file in place unless
// replaced says the new one is (SkyMap Pro could not be told of it).
UpdateReport UpdateCatalogue(const Target& target, const UpdateOptions& options);

}  // namespace orbitrove::update
