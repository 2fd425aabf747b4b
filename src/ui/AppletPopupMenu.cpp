#include "ui/AppletPopupMenu.h"

namespace orbitrove::ui {

namespace {

QAction* NamedAction(QAction* action, const char* name) {
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

AppletPopupMenu::AppletPopupMenu(QWidget* parent, HandlerRunner& runner, Handlers handlers) : QMenu(parent) {
    setObjectName("PopupMenu1");
    setAccessibleName("Orbitrove menu");
    LoadSkyMapBitMap1 = NamedAction(addAction("Load Orbitrove bitmap  "), "LoadSkyMapBitMap1");
    UnloadSkyMapbitmap1 = NamedAction(addAction("Unload Orbitrove bitmap"), "UnloadSkyMapbitmap1");
    ChangeGradientcolour1 = addMenu("Gradient colour");
    ChangeGradientcolour1->setObjectName("ChangeGradientcolour1");
    ChangeGradientcolour1->menuAction()->setObjectName("ChangeGradientcolour1Action");
    topcolour1 = NamedAction(ChangeGradientcolour1->addAction("top colour"), "topcolour1");
    bottomcolour1 = NamedAction(ChangeGradientcolour1->addAction("bottom colour"), "bottomcolour1");
    N3 = NamedAction(addSeparator(), "N3");
    Aboutthisapplet1 = NamedAction(addAction("About this applet"), "Aboutthisapplet1");
    N2 = NamedAction(addSeparator(), "N2");
    Exitapplet1 = NamedAction(addAction("Exit applet"), "Exitapplet1");

    ConnectGuarded(LoadSkyMapBitMap1, &QAction::triggered, runner, std::move(handlers.loadBitmap));
    ConnectGuarded(UnloadSkyMapbitmap1, &QAction::triggered, runner, std::move(handlers.unloadBitmap));
    ConnectGuarded(topcolour1, &QAction::triggered, runner, std::move(handlers.topColour));
    ConnectGuarded(bottomcolour1, &QAction::triggered, runner, std::move(handlers.bottomColour));
    ConnectGuarded(Aboutthisapplet1, &QAction::triggered, runner, std::move(handlers.about));
    ConnectGuarded(Exitapplet1, &QAction::triggered, runner, std::move(handlers.exit));
}

void AppletPopupMenu::showBitmapLoaded(bool loaded) {
    LoadSkyMapBitMap1->setEnabled(!loaded);
    UnloadSkyMapbitmap1->setEnabled(loaded);
    ChangeGradientcolour1->menuAction()->setEnabled(!loaded);
}

void AppletPopupMenu::restrictToKind(bool bitmap) {
    if (bitmap) {
        LoadSkyMapBitMap1->setEnabled(false);
        ChangeGradientcolour1->menuAction()->setEnabled(false);
    } else {
        UnloadSkyMapbitmap1->setEnabled(false);
    }
}

}  // namespace orbitrove::ui
