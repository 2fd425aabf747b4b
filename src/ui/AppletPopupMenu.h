#pragma once
// PopupMenu1: the window's popup menu (background bitmap, gradient colours, about, exit). It
// opens on a right click, the Menu key or Shift+F10, unless a command has switched it off. Its
// items report to the presenter, which also decides which of them are enabled.
#include <QMenu>

#include "applet/AppletPresenter.h"
#include "applet/Control.h"

namespace orbitrove::ui {

class AppletPopupMenu : public QMenu {
    Q_OBJECT
public:
    AppletPopupMenu(QWidget* parent, applet::AppletPresenter& presenter);

    // An item's action (for ChangeGradientcolour1, the submenu's own); nullptr for no item.
    QAction* action(applet::Control control) const;

private:
    QAction* LoadSkyMapBitMap1 = nullptr;
    QAction* UnloadSkyMapbitmap1 = nullptr;
    QMenu* ChangeGradientcolour1 = nullptr;  // submenu; its menuAction() carries the enabled state
    QAction* topcolour1 = nullptr;
    QAction* bottomcolour1 = nullptr;
    QAction* N3 = nullptr;
    QAction* Aboutthisapplet1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Exitapplet1 = nullptr;
};

}  // namespace orbitrove::ui
