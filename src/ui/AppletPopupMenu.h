#pragma once
// PopupMenu1: the window's popup menu (background bitmap, gradient colours, about, exit). It
// opens on a right click, the Menu key or Shift+F10, unless a command has switched it off.
#include <QMenu>
#include <functional>

#include "ui/GuardedConnect.h"

namespace orbitrove::ui {

class AppletPopupMenu : public QMenu {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> loadBitmap, unloadBitmap, topColour, bottomColour, about, exit;
    };
    AppletPopupMenu(QWidget* parent, HandlerRunner& runner, Handlers handlers);

    // After a load (true) or unload (false): the items that fit the new kind.
    void showBitmapLoaded(bool loaded);
    // The start-up restore: only the items that the kind rules out are disabled; the others
    // keep the state they have.
    void restrictToKind(bool bitmap);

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
