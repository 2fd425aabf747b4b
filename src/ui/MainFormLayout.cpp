// The window's composition: every control of the main window at its place, with its look.
#include <QFrame>
#include <QLabel>

#include "ui/BasicColourDialog.h"
#include "ui/BevelPanel.h"
#include "ui/CaptionButton.h"
#include "ui/Fonts.h"
#include "ui/GuardedConnect.h"
#include "ui/HoverLabel.h"
#include "ui/MainForm.h"
#include "ui/PanelParts.h"
#include "ui/StatusMemo.h"
#include "ui/TitleLabel.h"
#include "ui/TransferProgressBar.h"

namespace orbitrove::ui {

namespace {

BevelPanel* MakePanel(QWidget* parent, const char* name, BevelPanel::Edge edge, const QRect& place) {
    auto* panel = Named(new BevelPanel(edge, parent), name);
    panel->setGeometry(place);
    return panel;
}

}  // namespace

void TMainForm::buildMainControls() {
    // Controls that set no font of their own take the window's.
    setFont(WindowFont());

    // The background image control holds no picture: the fill shows through it, and presses
    // and right clicks on it reach the window itself (drag area and popup owner).
    SkyMapForm = Named(new QWidget(this), "SkyMapForm");
    SkyMapForm->setGeometry(0, 0, 500, 500);
    SkyMapForm->setAttribute(Qt::WA_TransparentForMouseEvents);
    SkyMapForm->setAttribute(Qt::WA_NoSystemBackground);

    LMDLabel1 = Named(new TitleLabel("Orbitrove", this), "LMDLabel1");
    LMDLabel1->setGeometry(169, 24, 165, 31);

    using Edge = BevelPanel::Edge;
    Panel2 = MakePanel(this, "Panel2", Edge::BorderedRaised, {121, 104, 265, 177});
    Bevel1 = MakePanel(Panel2, "Bevel1", Edge::LoweredFrame, {16, 8, 225, 81});
    Panel14 = MakePanel(Panel2, "Panel14", Edge::SunkenRaised, {46, 12, 161, 21});
    Panel13 = MakePanel(Panel2, "Panel13", Edge::SunkenRaised, {46, 36, 161, 21});
    Panel12 = MakePanel(Panel2, "Panel12", Edge::SunkenRaised, {46, 60, 161, 21});
    Bevel2 = MakePanel(Panel2, "Bevel2", Edge::LoweredFrame, {16, 104, 225, 57});
    Panel10 = MakePanel(Panel2, "Panel10", Edge::SunkenRaised, {56, 109, 143, 22});
    Panel11 = MakePanel(Panel2, "Panel11", Edge::SunkenRaised, {56, 136, 143, 21});

    const QColor yellow(Qt::yellow);
    const QColor red(Qt::red);
    CometLoad = Named(new HoverLabel("Download COMET data", yellow, Panel14), "CometLoad");
    CometLoad->move(26, 4);
    AsteroidLoad = Named(new HoverLabel("Download ASTEROID data", yellow, Panel13), "AsteroidLoad");
    AsteroidLoad->move(17, 4);
    AbortLoad = Named(new HoverLabel("Abort Download", yellow, Panel13), "AbortLoad");
    AbortLoad->move(39, 4);
    AbortLoad->hide();
    SatelliteLoad = Named(new HoverLabel("Download SATELLITE data", yellow, Panel12), "SatelliteLoad");
    SatelliteLoad->move(16, 4);
    URLConfig = Named(new HoverLabel("Catalog Configuration", red, Panel10), "URLConfig");
    URLConfig->move(19, 4);
    LocalConfig = Named(new HoverLabel("Download Path", red, Panel11), "LocalConfig");
    LocalConfig->move(34, 3);

    CloseApp = Named(new CaptionButton(CaptionButton::Glyph::Close, "close", this), "CloseApp");
    CloseApp->setGeometry(425, 88, 25, 25);
    CloseApp->setAccessibleName("close Orbitrove");
    MinApp = Named(new CaptionButton(CaptionButton::Glyph::Minimise, "minimise", this), "MinApp");
    MinApp->setGeometry(457, 88, 25, 25);
    MinApp->setAccessibleName("minimise Orbitrove");

    Panel1 = MakePanel(this, "Panel1", Edge::BorderedRaised, {121, 304, 265, 177});
    StaticText1 = Named(new QLabel("STATUS", Panel1), "StaticText1");
    StaticText1->setGeometry(104, 9, 47, 18);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setFont(ArialFont(11, true));
    StaticText1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StaticText1->setLineWidth(1);
    {
        QPalette heading = StaticText1->palette();
        heading.setColor(QPalette::Window, QColor(0, 200, 255));
        heading.setColor(QPalette::WindowText, Qt::black);
        StaticText1->setPalette(heading);
        StaticText1->setAutoFillBackground(true);
    }
    OutputMemo = Named(new StatusMemo(Panel1), "OutputMemo");
    OutputMemo->setGeometry(16, 32, 233, 129);
    OutputMemo->setAccessibleName("status log");
    OutputMemo->setFont(ArialFont(11));
    OutputMemo->setFrameShape(QFrame::NoFrame);
    OutputMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    {
        QPalette log = OutputMemo->palette();
        log.setColor(QPalette::Text, Qt::blue);
        OutputMemo->setPalette(log);
    }

    Panel5 = MakePanel(this, "Panel5", Edge::BorderedRaised, {121, 280, 265, 24});
    ProgressBar1 = Named(new TransferProgressBar(Panel5), "ProgressBar1");
    ProgressBar1->setGeometry(50, 1, 161, 18);
    ProgressBar1->setAccessibleName("transfer progress");

    ColorDialog1 = Named(new BasicColourDialog(this), "ColorDialog1");

}

void TMainForm::connectMainControls() {
    using applet::Control;
    applet::AppletPresenter& presenter = *presenter_;
    ConnectControl(CometLoad, &HoverLabel::clicked, presenter, Control::CometLoad);
    ConnectControl(SatelliteLoad, &HoverLabel::clicked, presenter, Control::SatelliteLoad);
    ConnectControl(AsteroidLoad, &HoverLabel::clicked, presenter, Control::AsteroidLoad);
    ConnectControl(AbortLoad, &HoverLabel::clicked, presenter, Control::AbortLoad);
    ConnectControl(URLConfig, &HoverLabel::clicked, presenter, Control::URLConfig);
    ConnectControl(LocalConfig, &HoverLabel::clicked, presenter, Control::LocalConfig);
    ConnectControl(CloseApp, &QToolButton::clicked, presenter, Control::CloseApp);
    ConnectControl(MinApp, &QToolButton::clicked, presenter, Control::MinApp);
}

}  // namespace orbitrove::ui
