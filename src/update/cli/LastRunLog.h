#pragma once
// What a scheduled run printed, kept in last-run.log beside the run lock (on Windows
// %LOCALAPPDATA%\Orbitrove), so that a failure nobody saw is found: --status shows it.
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "schedule/Policy.h"
#include "settings/Stores.h"

namespace orbitrove::update::cli {

std::string LastRunLogPath(const settings::StoreLocations& locations);

// Copies everything written to out and err while it lives, as the user would have read it.
class RunTranscript {
public:
    RunTranscript(std::ostream& out, std::ostream& err);
    ~RunTranscript();
    RunTranscript(const RunTranscript&) = delete;
    RunTranscript& operator=(const RunTranscript&) = delete;

    std::ostream& out() { return out_; }
    std::ostream& err() { return err_; }
    std::string text() const { return kept_.str(); }

private:
    class Tee;
    std::ostringstream kept_;
    std::unique_ptr<Tee> outTee_, errTee_;
    std::ostream out_, err_;
};

// Replaces the log with the run's time, exit status (or that a signal interrupted it) and
// transcript; a log that cannot be written is said on err, and the run's status stands.
void KeepLastRun(const settings::StoreLocations& locations, schedule::TimePoint started, int status, bool interrupted,
                 const std::string& transcript, std::ostream& err);

// The log's text, or nothing when there is none or it is no regular file.
std::optional<std::string> ReadLastRun(const settings::StoreLocations& locations);

// For --status: the log's lines, made safe to print, under a heading; nothing without a log.
std::string LastRunText(const std::optional<std::string>& log);

}  // namespace orbitrove::update::cli
