/*
 * Keeps what a scheduled run printed and shows it again later. While the run writes through
 * RunTranscript, two Tee buffers pass the output on and append it to one shared copy, so text from
 * out and err stays in the order it was written. KeepLastRun puts a status line before that copy
 * and commits both as last-run.log; ReadLastRun fetches the text back and LastRunText indents it
 * for display.
 */
#include "update/cli/LastRunLog.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fs/Paths.h"
#include "fs/StagingFile.h"
#include "schedule/DisplayTime.h"
#include "schedule/RunLock.h"
#include "text/PrintSafe.h"

namespace orbitrove::update::cli {

namespace {

constexpr std::streamsize kMaxShown = 64 * 1024;  // a log is a few lines; anything larger is not ours

std::string StatusWords(int status, bool interrupted) {
    if (interrupted)
        return "interrupted (SIGTERM or Ctrl-C) before it finished";
    switch (status) {
    case 0: return "every catalogue is current";
    case 1: return "a catalogue failed or was held back";
    default: return "the settings or the options stopped it";
    }
}

// UTF-8 in both places: the path as the system's own file name.
std::filesystem::path FileName(const std::string& path) { return std::u8string(path.begin(), path.end()); }

}  // namespace

// Hands every character to the stream it stands in for and keeps a copy.
class RunTranscript::Tee : public std::streambuf {
public:
    Tee(std::streambuf* shown, std::ostream& kept) : shown_(shown), kept_(kept) {}

protected:
    // No put area is ever set, so single characters arrive here one by one instead of waiting in a
    // buffer. End-of-file carries no character: it is answered with success and nothing is
    // written.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        kept_.put(traits_type::to_char_type(c));
        return shown_->sputc(traits_type::to_char_type(c));
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        kept_.write(text, count);
        // The result is the shown stream's count, so a short write there is reported to the
        // writer, though the copy already has the whole text.
        return shown_->sputn(text, count);
    }
    int sync() override { return shown_->pubsync(); }

private:
    std::streambuf* shown_;
    std::ostream& kept_;
};

RunTranscript::RunTranscript(std::ostream& out, std::ostream& err)
    : outTee_(std::make_unique<Tee>(out.rdbuf(), kept_)),
      errTee_(std::make_unique<Tee>(err.rdbuf(), kept_)),
      out_(outTee_.get()),
      err_(errTee_.get()) {}

// Defined here because unique_ptr needs the complete Tee to delete it, and the header only
// declares the class.
RunTranscript::~RunTranscript() = default;

std::string LastRunLogPath(const settings::StoreLocations& locations) {
    const std::string lock = schedule::DefaultLockPath(locations.currentUser.string());
    return fs::JoinPath(fs::FolderOf(lock), "last-run.log");
}

void KeepLastRun(const settings::StoreLocations& locations, schedule::TimePoint started, int status,
                 bool interrupted, const std::string& transcript, std::ostream& err) {
    // A bare name to start with, so the message below can still name the log when LastRunLogPath
    // throws.
    std::string path = "last-run.log";
    try {
        path = LastRunLogPath(locations);
        const std::string folder = fs::FolderOf(path);
        // The name is what follows the folder and its separator: after a folder of 10 characters
        // it starts at index 11.
        fs::StagingFile log = fs::StagingFile::NewBeside(folder, path.substr(folder.size() + 1));
        log.write("Scheduled run of " + schedule::DisplayTime(started) + ": exit status " + std::to_string(status) +
                  ", " + StatusWords(status, interrupted) + "\n");
        log.write(transcript);
        // Comes after both writes, so an exception from either skips the commit.
        log.commitTo(path);
    } catch (const std::exception& error) {
        err << "orbitrove-update: cannot keep the run's outcome in " << text::PrintableText(path) << ": "
            << text::PrintableText(error.what()) << '\n';
    }
}

std::optional<std::string> ReadLastRun(const settings::StoreLocations& locations) {
    std::ifstream file;
    try {
        // Only a regular file, not through a link: a FIFO planted at its name would hold
        // --status up until something writes to it, a device would never end.
        const std::filesystem::path path = FileName(LastRunLogPath(locations));
        std::error_code error;
        if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::regular)
            return std::nullopt;
        file.open(path, std::ios::binary);
    } catch (const std::exception&) {
        return std::nullopt;  // no folder for it: no scheduled run has written one
    }
    if (!file)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(kMaxShown), '\0');
    file.read(text.data(), kMaxShown);
    // A log shorter than the limit ends the read early; gcount then cuts the zero padding, so 300
    // bytes read give a text of 300 characters.
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

std::string LastRunText(const std::optional<std::string>& log) {
    if (!log || log->empty())
        return {};
    std::string shown = "Last scheduled run:\n";
    std::size_t start = 0;
    while (start < log->size()) {
        std::size_t end = log->find('\n', start);
        if (end == std::string::npos)
            end = log->size();
        shown += "  " + text::PrintableText(log->substr(start, end - start)) + "\n";
        // Steps over the newline, so a final one adds no empty line: two lines of two characters,
        // each ended by a newline, give starts 0, 3 and 6, and 6 is the size.
        start = end + 1;
    }
    return shown;
}

}  // namespace orbitrove::update::cli
