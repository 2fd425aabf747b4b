/*
 * Stands in for the window in memory, so the presenter can run without a toolkit. Setters write
 * into one map of states keyed by control, which tests prime or inspect through state(); the const
 * queries read the same map through at(). Window actions append short strings to a single vector,
 * so a test can compare their exact order, while repaints and event rounds are just counted. Tests
 * set the public fields beforehand to script errors, a chosen colour or a close reaction.
 */
#pragma once
// A view for the presenter's tests: keeps each control's state, records the window's calls.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "applet/AppletView.h"

namespace orbitrove::testing {

class FakeView : public applet::AppletView {
public:
    struct State {
        bool enabled = true;
        bool visible = true;
        bool checked = false;
        int index = 0;
        std::string text;
    };

    // Creates a default entry on first use; the reference stays valid while other controls are
    // added, because std::map never moves its nodes.
    State& state(applet::Control control) { return states[control]; }

    void setEnabled(applet::Control c, bool on) override { states[c].enabled = on; }
    bool isEnabled(applet::Control c) const override { return at(c).enabled; }
    void setVisible(applet::Control c, bool on) override { states[c].visible = on; }
    void setText(applet::Control c, const std::string& text) override { states[c].text = text; }
    std::string text(applet::Control c) const override { return at(c).text; }
    bool isChecked(applet::Control c) const override { return at(c).checked; }
    void setChecked(applet::Control c, bool on) override { states[c].checked = on; }
    int itemIndex(applet::Control c) const override { return at(c).index; }
    // Accepts 0 to 2 and silently keeps the old index otherwise, so 3 or -1 changes nothing.
    void setItemIndex(applet::Control c, int index) override {
        if (index >= 0 && index < 3)
            states[c].index = index;
    }
    void refreshFolders() override { calls.push_back("refreshFolders"); }
    void selectFolder(const std::string& directory) override { folder = directory; }
    std::string selectedFolder() const override { return folder; }
    ports::StatusLog& statusLog() override { return log; }
    void setProgressRange(std::int32_t maximum, bool full) override {
        calls.push_back("range " + std::to_string(maximum) + (full ? " full" : ""));
    }
    void setProgressPosition(std::int32_t position) override { calls.push_back("position " + std::to_string(position)); }
    void showProgressEnd() override { calls.push_back("end"); }
    void repaintBackground() override { ++repaints; }
    // Throws before recording, so a failed load leaves no "load" entry in calls.
    void loadFillBitmap(const std::string& fileName) override {
        if (bitmapError)
            throw std::runtime_error(*bitmapError);
        calls.push_back("load " + fileName);
    }
    ports::Dialogs& dialogs() override { return shown; }
    void showAboutBox() override { calls.push_back("about"); }
    void showFurtherInfo() override { calls.push_back("further info"); }
    // Ignores the colour passed in; an empty chosenColour plays a cancelled chooser.
    std::optional<settings::Colour> chooseColour(settings::Colour) override { return chosenColour; }
    void setBasicColoursOnly(bool on) override { basicOnly = on; }
    void processEvents() override { ++eventRounds; }
    void closeWindow() override {
        // Recorded before the callback runs, so onClose already finds "close" in calls.
        calls.push_back("close");
        if (onClose)
            onClose();
    }
    void minimiseWindow() override { calls.push_back("minimise"); }
    void hideWindow() override { calls.push_back("hide"); }
    void endApplication() override { calls.push_back("end application"); }

    std::map<applet::Control, State> states;
    std::vector<std::string> calls;
    ports::StatusLogText log;
    RecordingDialogs shown;
    std::string folder;
    std::optional<std::string> bitmapError;
    std::optional<settings::Colour> chosenColour;
    std::function<void()> onClose;
    bool basicOnly = false;
    int repaints = 0;
    int eventRounds = 0;

private:
    // operator[] would insert and cannot be used in a const method, so an unknown control yields a
    // temporary default State, returned by value.
    State at(applet::Control c) const {
        const auto found = states.find(c);
        return found == states.end() ? State{} : found->second;
    }
};

}  // namespace orbitrove::testing
