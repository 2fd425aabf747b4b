#pragma once
// Dialogs for tests: records every box and answers from a script (Ok when the script is empty).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ports/Dialogs.h"

namespace orbitrove::testing {

struct ShownDialog {
    ports::DialogKind kind;
    std::string caption;
    std::string text;
    ports::DialogButtons buttons;
};

class RecordingDialogs : public ports::Dialogs {
public:
    ports::DialogResult show(ports::DialogKind kind, const std::string& text, ports::DialogButtons buttons) override {
        shown.push_back({kind, std::string(ports::CaptionFor(kind)), text, buttons});
        if (onShow)
            onShow(shown.back());
        if (answers.empty())
            return ports::DialogResult::Ok;
        const ports::DialogResult answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const ShownDialog& dialog : shown)
            result.push_back(dialog.text);
        return result;
    }

    std::vector<ShownDialog> shown;
    std::deque<ports::DialogResult> answers;
    // Runs while a box is "open": a test can act as the user would before answering.
    std::function<void(const ShownDialog&)> onShow;
};

}  // namespace orbitrove::testing
