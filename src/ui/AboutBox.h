#pragma once
// The about box: built afresh each time it is shown, modal, centred on its parent.
#include <QDialog>
#include <QString>

#include "ports/Dialogs.h"

class QPushButton;

namespace orbitrove::ui {

struct AboutSettings {
    QString applicationName = "Orbitrove";
    QString version = "1.2";
    QString description = "";
    QString notice = "\nWritten by the Orbitrove developers.\n"
                     "SkyMap Pro is a registered trademark of SkyMap Software.";
    QString customButton = "further info";
    QString caption = "Info " + QString::fromUtf8(ports::kApplicationTitle) + "...";
};

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(const AboutSettings& settings, QWidget* parent = nullptr);
    QPushButton* furtherInfoButton() const { return furtherInfo_; }
    QPushButton* okButton() const { return ok_; }
    // Plays the opening effect (not on the offscreen platform), then runs the box modally.
    int execute();

    // The system-information lines, read from the system.
    static QStringList systemInformation();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void explode();
    QPushButton* furtherInfo_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace orbitrove::ui
