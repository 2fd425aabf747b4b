#pragma once
// The further-info window: links to related pages and to the applet's maintainer. Created hidden
// at start-up and kept; "Close" hides it.
#include <QDialog>
#include <QLabel>
#include <QUrl>
#include <functional>

class QPushButton;

namespace orbitrove::ui {

// Where the links lead; the maintainer's address is a setting, not part of the window.
struct FurtherInfoLinks {
    QUrl skymap{"http://www.skymap.com/"};
    QString developmentToolCaption = "Qt ...";
    QUrl developmentTool{"https://www.qt.io/"};
    QUrl celestrak{"https://celestrak.org/"};
    QString maintainerMail = "orbitrove-maintainer@example.org";
};

// A label that hands its target to the system's default handler; disabled for good when that fails.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, const QUrl& target, QWidget* parent);
    QUrl target() const { return target_; }

signals:
    void activated(LinkLabel* label);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl target_;
};

class TFormAbout2 : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout2(QWidget* parent = nullptr, FurtherInfoLinks links = {});
    void Button1Click();

    // Opens a link target; QDesktopServices by default, replaced by tests.
    using Opener = std::function<bool(const QUrl&)>;
    void setOpener(Opener opener) { opener_ = std::move(opener); }

    LinkLabel* LMDSimpleLabel1 = nullptr;
    LinkLabel* LMDSimpleLabel2 = nullptr;
    LinkLabel* LMDSimpleLabel3 = nullptr;
    LinkLabel* LMDSimpleLabel4 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openLink(LinkLabel* label);
    Opener opener_;
};

}  // namespace orbitrove::ui
