/*
 * Gathers one run's notices and, when the sender is destroyed, shows them together with those an
 * earlier run left on file, or writes both sets back for a later run. NoticesText and
 * NoticesFromText write and read that file, and the escaping keeps a notice to one line with two
 * separating tabs. Nothing is shown before the destructor runs, so the sender must be destroyed
 * before the process ends. With an empty pending path nothing is kept, and notices the display
 * refuses are dropped.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fs/Files.h"
#include "fs/Paths.h"
#include "fs/StagingFile.h"
#include "schedule/RunLock.h"
#include "update/cli/windows/BalloonNotifications.h"

namespace orbitrove::update::cli {

namespace {

// One notice a line: "!" for urgent or "-", a tab, the summary, a tab, the body; a tab,
// a line break or a backslash in them escaped.
std::string Escape(const std::string& text) {
    std::string escaped;
    // Carriage returns are dropped for good: A, CR, LF, B becomes the four characters A, \, n, B
    // and reads back without the CR.
    for (char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c != '\r')
            escaped += c;
    }
    return escaped;
}

std::string Unescape(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Pairs are taken left to right, so an escaped backslash followed by n stays a backslash
        // and an n. A lone backslash at the end is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const char next = text[++i];
        plain += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return plain;
}

// The path is UTF-8 and goes through u8string, or Windows would read it in the ANSI code page. A
// file that cannot be opened gives empty text.
std::string ReadWhole(const std::string& path) {
    std::ifstream file(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class PendingAwareSender : public NotificationSender {
public:
    PendingAwareSender(NoticeDisplay display, std::string pendingFile)
        : display_(std::move(display)), pendingFile_(std::move(pendingFile)) {}

    void send(const Notification& notification) noexcept override {
        try {
            notices_.push_back(notification);
        } catch (...) {
        }
    }

    // The run's end: what was pending first, then this run's, all shown or all kept.
    ~PendingAwareSender() override {
        try {
            const bool hadPending = !pendingFile_.empty() && fs::RegularFileSize(pendingFile_).has_value();
            std::vector<Notification> all = hadPending ? NoticesFromText(ReadWhole(pendingFile_))
                                                       : std::vector<Notification>{};
            all.insert(all.end(), notices_.begin(), notices_.end());
            if (all.empty())
                return;
            if (display_(all)) {
                // Removed only after the display succeeded: a run that dies in between shows
                // notices twice rather than losing them.
                if (hadPending)
                    fs::RemoveFile(pendingFile_);
                return;
            }
            if (notices_.empty() || pendingFile_.empty())
                return;  // the pending ones stay as they are
            const std::string folder = fs::FolderOf(pendingFile_);
            // The +1 skips the separator: for C:\Data\pending-notices.txt the folder C:\Data has 7
            // characters and the name starts at 8.
            fs::StagingFile file = fs::StagingFile::NewBeside(folder, pendingFile_.substr(folder.size() + 1));
            file.write(NoticesText(all));
            file.commitTo(pendingFile_);
        } catch (...) {
            // A notice that can be neither shown nor kept is lost; last-run.log still has the run.
        }
    }

private:
    NoticeDisplay display_;
    std::string pendingFile_;
    std::vector<Notification> notices_;
};

}  // namespace

std::string NoticesText(const std::vector<Notification>& notices) {
    std::string text;
    for (const Notification& notice : notices)
        text += std::string(notice.urgent ? "!" : "-") + "\t" + Escape(notice.summary) + "\t" + Escape(notice.body) + "\n";
    return text;
}

std::vector<Notification> NoticesFromText(const std::string& text) {
    std::vector<Notification> notices;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find('\t');
        const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        // For "-", tab, "Updated", tab, "ok", first is 1 and second is 9, so the summary is the 7
        // characters from 2. A malformed line is skipped and the rest still read.
        if (second == std::string::npos || first != 1 || (line[0] != '!' && line[0] != '-'))
            continue;
        notices.push_back({Unescape(line.substr(2, second - 2)), Unescape(line.substr(second + 1)), line[0] == '!'});
    }
    return notices;
}

std::string PendingNoticesPath() {
    return fs::JoinPath(fs::FolderOf(schedule::DefaultLockPath({})), "pending-notices.txt");
}

std::unique_ptr<NotificationSender> PendingAwareNotifications(NoticeDisplay display, std::string pendingFile) {
    return std::make_unique<PendingAwareSender>(std::move(display), std::move(pendingFile));
}

}  // namespace orbitrove::update::cli
