#pragma once
// TMainForm as the presenter's view: each request lands on the widget named after its control.
#include "applet/AppletView.h"
#include "ui/MainForm.h"

namespace orbitrove::ui {

class TMainForm::View : public applet::AppletView {
public:
    explicit View(TMainForm& form) : form_(form) {}

    void setEnabled(applet::Control control, bool enabled) override;
    bool isEnabled(applet::Control control) const override;
    void setVisible(applet::Control control, bool visible) override;
    void setText(applet::Control control, const std::string& text) override;
    std::string text(applet::Control control) const override;
    bool isChecked(applet::Control control) const override;
    void setChecked(applet::Control control, bool checked) override;
    int itemIndex(applet::Control control) const override;
    void setItemIndex(applet::Control control, int index) override;
    void refreshFolders() override;
    void selectFolder(const std::string& directory) override;
    std::string selectedFolder() const override;
    ports::StatusLog& statusLog() override;
    void setProgressRange(std::int32_t maximum, bool fullAtEndWhenUnknown) override;
    void setProgressPosition(std::int32_t position) override;
    void showProgressEnd() override;
    void repaintBackground() override;
    void loadFillBitmap(const std::string& fileName) override;
    ports::Dialogs& dialogs() override { return form_.dialogs_; }
    void showAboutBox() override;
    void showFurtherInfo() override;
    std::optional<settings::Colour> chooseColour(settings::Colour initial) override;
    void setBasicColoursOnly(bool basicOnly) override;
    void processEvents() override;
    void closeWindow() override;
    void minimiseWindow() override;
    void hideWindow() override;
    void endApplication() override;

private:
    TMainForm& form_;
};

}  // namespace orbitrove::ui
