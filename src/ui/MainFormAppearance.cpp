// The window's look: background fill, outline, move, popup menu and its handlers.
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/BasicColourDialog.h"
#include "ui/MainForm.h"

namespace orbitrove::ui {

void TMainForm::buildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    LoadSkyMapBitMap1 = PopupMenu1->addAction("Load Orbitrove bitmap  ");
    LoadSkyMapBitMap1->setObjectName("LoadSkyMapBitMap1");
    UnloadSkyMapbitmap1 = PopupMenu1->addAction("Unload Orbitrove bitmap");
    UnloadSkyMapbitmap1->setObjectName("UnloadSkyMapbitmap1");
    ChangeGradientcolour1 = PopupMenu1->addMenu("Gradient colour");
    ChangeGradientcolour1->setObjectName("ChangeGradientcolour1");
    topcolour1 = ChangeGradientcolour1->addAction("top colour");
    topcolour1->setObjectName("topcolour1");
    bottomcolour1 = ChangeGradientcolour1->addAction("bottom colour");
    bottomcolour1->setObjectName("bottomcolour1");
    N3 = PopupMenu1->addSeparator();
    N3->setObjectName("N3");
    Aboutthisapplet1 = PopupMenu1->addAction("About this applet");
    Aboutthisapplet1->setObjectName("Aboutthisapplet1");
    N2 = PopupMenu1->addSeparator();
    N2->setObjectName("N2");
    Exitapplet1 = PopupMenu1->addAction("Exit applet");
    Exitapplet1->setObjectName("Exitapplet1");
    connect(LoadSkyMapBitMap1, &QAction::triggered, this, [this] { guarded([this] { LoadSkyMapBitMap1Click(); }); });
    connect(UnloadSkyMapbitmap1, &QAction::triggered, this, [this] { guarded([this] { UnloadSkyMapbitmap1Click(); }); });
    connect(topcolour1, &QAction::triggered, this, [this] { guarded([this] { topcolour1Click(); }); });
    connect(bottomcolour1, &QAction::triggered, this, [this] { guarded([this] { bottomcolour1Click(); }); });
    connect(Aboutthisapplet1, &QAction::triggered, this, [this] { guarded([this] { Aboutthisapplet1Click(); }); });
    connect(Exitapplet1, &QAction::triggered, this, [this] { guarded([this] { CloseAppClick(); }); });
}

void TMainForm::applyOutline() {}

void TMainForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    LMDFormFill1.paint(painter, rect());
}

void TMainForm::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }

void TMainForm::contextMenuEvent(QContextMenuEvent* event) {
    if (PopupAutoPopup)
        PopupMenu1->popup(event->globalPos());
}

void TMainForm::showEvent(QShowEvent* event) { QWidget::showEvent(event); }

void TMainForm::LoadSkyMapBitMap1Click() {}
void TMainForm::UnloadSkyMapbitmap1Click() {}
void TMainForm::topcolour1Click() {}
void TMainForm::bottomcolour1Click() {}

void TMainForm::setGradientColours(settings::Colour top, settings::Colour bottom) {
    LMDFormFill1.topColour = FromStoredColour(top);
    LMDFormFill1.bottomColour = FromStoredColour(bottom);
    update();
}

void TMainForm::setBackgroundBitmap(bool bitmap) {
    LMDFormFill1.bitmapKind = bitmap;
    update();
}

}  // namespace orbitrove::ui
