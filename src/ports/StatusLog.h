#pragma once
// The status log: its exact text, "\r\n" line breaks included, is the record.
#include <string>

namespace orbitrove::ports {

class StatusLog {
public:
    virtual ~StatusLog() = default;
    virtual void setText(const std::string& text) = 0;
    // The old text, "\r\n" and the line.
    virtual void appendLine(const std::string& line) = 0;
    // The old text followed by the fragment, no line break.
    virtual void appendToLastLine(const std::string& fragment) = 0;
    virtual std::string text() const = 0;
};

// A status log that only keeps the text; the UI's log renders the same rules into OutputMemo.
class StatusLogText : public StatusLog {
public:
    void setText(const std::string& text) override { text_ = text; changed(); }
    void appendLine(const std::string& line) override { text_ += "\r\n" + line; changed(); }
    void appendToLastLine(const std::string& fragment) override { text_ += fragment; changed(); }
    std::string text() const override { return text_; }

protected:
    virtual void changed() {}

private:
    std::string text_;
};

}  // namespace orbitrove::ports
