#pragma once
// The host layer's message boxes as lines on standard error: a headless run never blocks.
#include <ostream>

#include "ports/Dialogs.h"
#include "text/PrintSafe.h"

namespace orbitrove::update::cli {

class StderrDialogs : public ports::Dialogs {
public:
    StderrDialogs(std::ostream& err, bool quiet) : err_(err), quiet_(quiet) {}

    // Every box is answered with Ok, as if a person had read it; --quiet keeps errors only.
    ports::DialogResult show(ports::DialogKind kind, const std::string& text, ports::DialogButtons) override {
        const bool error = kind == ports::DialogKind::Error || kind == ports::DialogKind::AppError;
        if (error || !quiet_) {
            // Boxes break their lines with "\r\n"; a terminal line has none.
            std::string line;
            for (const char c : text) {
                if (c != '\r' && c != '\n') {
                    line += c;
                    continue;
                }
                while (!line.empty() && line.back() == ' ')
                    line.pop_back();
                line += ' ';
            }
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            err_ << "orbitrove-update: " << (error ? "error: " : "") << text::PrintableText(line) << '\n';
        }
        return ports::DialogResult::Ok;
    }

private:
    std::ostream& err_;
    bool quiet_;
};

}  // namespace orbitrove::update::cli
