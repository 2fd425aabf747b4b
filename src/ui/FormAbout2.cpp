#include "ui/FormAbout2.h"

#include <QDesktopServices>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "ui/BevelPanel.h"
#include "ui/SunkenLabel.h"

namespace orbitrove::ui {
namespace {

QFont Arial(int pixels) {
    QFont font("Arial");
    font.setPixelSize(pixels);
    return font;
}

// Places a label; a font wider than the designed one widens it rather than cutting its text.
void Place(QLabel* label, const QRect& place) {
    label->setGeometry(place);
    if (label->sizeHint().width() > place.width())
        label->resize(label->sizeHint().width(), place.height());
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QLabel* Text(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(Arial(11));
    Place(label, place);
    SetTextColour(label, Qt::black);
    return label;
}

}  // namespace

LinkLabel::LinkLabel(const QString& text, const QUrl& target, QWidget* parent) : QLabel(text, parent), target_(target) {
    setCursor(Qt::PointingHandCursor);
    setFont(Arial(11));
    SetTextColour(this, Qt::blue);
    setAccessibleName(text);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()))
        emit activated(this);
    QLabel::mouseReleaseEvent(event);
}

TFormAbout2::TFormAbout2(QWidget* parent, FurtherInfoLinks links)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setObjectName("FormAbout2");
    setWindowTitle("Further Info");
    setFixedSize(373, 423);
    QFont dialogFont("MS Sans Serif");
    dialogFont.setPixelSize(11);
    setFont(dialogFont);

    auto* panel = new BevelPanel(BevelPanel::Edge::SunkenRaised, this);
    panel->setObjectName("LMDSimplePanel1");
    panel->setGeometry(9, 16, 353, 305);
    QPalette panelPalette = panel->palette();
    panelPalette.setColor(QPalette::Window, QColor(48, 152, 96));
    panel->setPalette(panelPalette);

    auto* heading = new SunkenLabel("Check out the following links", panel);
    heading->setObjectName("LMDLabel1");
    heading->setFont(Arial(21));
    SetTextColour(heading, Qt::black);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    heading->setAutoFillBackground(true);
    QPalette headingPalette = heading->palette();
    headingPalette.setColor(QPalette::Window, QColor(255, 200, 0));
    heading->setPalette(headingPalette);
    Place(heading, {43, 8, 267, 29});

    LMDSimpleLabel1 = new LinkLabel("SkyMap ...", links.skymap, panel);
    LMDSimpleLabel1->setObjectName("LMDSimpleLabel1");
    Place(LMDSimpleLabel1, {24, 56, 52, 16});
    Text(panel, "SkyMapNote", "the one and only", {77, 56, 80, 14});

    LMDSimpleLabel2 = new LinkLabel(links.developmentToolCaption, links.developmentTool, panel);
    LMDSimpleLabel2->setObjectName("LMDSimpleLabel2");
    Place(LMDSimpleLabel2, {24, 88, 122, 16});
    Text(panel, "Label1", "the best RAD tool around", {145, 88, 121, 14});

    LMDSimpleLabel3 = new LinkLabel("Celestrak ...", links.celestrak, panel);
    LMDSimpleLabel3->setObjectName("LMDSimpleLabel3");
    Place(LMDSimpleLabel3, {24, 120, 59, 16});
    Text(panel, "Label3", "a great source of satellite TLE's", {82, 120, 152, 14});

    LMDSimpleLabel4 = new LinkLabel("Email me", QUrl("mailto:" + links.maintainerMail), panel);
    LMDSimpleLabel4->setObjectName("LMDSimpleLabel4");
    QFont mailFont = Arial(11);
    mailFont.setUnderline(true);
    LMDSimpleLabel4->setFont(mailFont);
    Place(LMDSimpleLabel4, {24, 184, 43, 16});
    // The mail link blinks in red.
    auto* blink = new QTimer(this);
    connect(blink, &QTimer::timeout, this, [this, on = false]() mutable {
        on = !on;
        SetTextColour(LMDSimpleLabel4, on ? QColor(Qt::red) : QColor(Qt::blue));
    });
    blink->start(500);

    Text(panel, "StaticText1", "Please send me an email if you use this applet.", {24, 200, 228, 18});
    Text(panel, "StaticText2", "Also send bug reports and any enhancements you may wish.", {24, 216, 302, 18});
    Text(panel, "StaticText3", "Thanks for reading, and clear skies! - the maintainer", {24, 240, 64, 18});

    for (LinkLabel* link : {LMDSimpleLabel1, LMDSimpleLabel2, LMDSimpleLabel3, LMDSimpleLabel4})
        connect(link, &LinkLabel::activated, this, &TFormAbout2::openLink);

    Button1 = new QPushButton("Close", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(147, 376, 75, 25);
    Button1->setFont(Arial(11));
    connect(Button1, &QPushButton::clicked, this, &TFormAbout2::Button1Click);
}

// Ends the modal display; the window is hidden, not destroyed.
void TFormAbout2::Button1Click() { reject(); }

void TFormAbout2::openLink(LinkLabel* label) {
    if (!opener_(label->target()))
        label->setEnabled(false);
}

void TFormAbout2::showEvent(QShowEvent* event) {
    if (QWidget* host = parentWidget())
        move(host->window()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}

}  // namespace orbitrove::ui
