/*
 * Builds the applet's context menu and links its entries to the presenter. The constructor creates
 * and names the actions in display order, then connects the ones that do something, each with its
 * own Control value. action() goes the other way, from a Control to the QAction that shows it.
 */
#include "ui/AppletPopupMenu.h"

#include "ui/GuardedConnect.h"

namespace orbitrove::ui {

namespace {

// Hands back the action it was given, so an entry can be created, named and stored in one
// statement.
QAction* NamedAction(QAction* action, const char* name) {
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

AppletPopupMenu::AppletPopupMenu(QWidget* parent, applet::AppletPresenter& presenter) : QMenu(parent) {
    setObjectName("PopupMenu1");
    setAccessibleName("Orbitrove menu");
    LoadSkyMapBitMap1 = NamedAction(addAction("Load Orbitrove bitmap  "), "LoadSkyMapBitMap1");
    UnloadSkyMapbitmap1 = NamedAction(addAction("Unload Orbitrove bitmap"), "UnloadSkyMapbitmap1");
    ChangeGradientcolour1 = addMenu("Gradient colour");
    ChangeGradientcolour1->setObjectName("ChangeGradientcolour1");
    // A submenu is two objects, the QMenu and the action that opens it; separate names keep
    // lookups by object name unambiguous.
    ChangeGradientcolour1->menuAction()->setObjectName("ChangeGradientcolour1Action");
    topcolour1 = NamedAction(ChangeGradientcolour1->addAction("top colour"), "topcolour1");
    bottomcolour1 = NamedAction(ChangeGradientcolour1->addAction("bottom colour"), "bottomcolour1");
    N3 = NamedAction(addSeparator(), "N3");
    Aboutthisapplet1 = NamedAction(addAction("About this applet"), "Aboutthisapplet1");
    N2 = NamedAction(addSeparator(), "N2");
    Exitapplet1 = NamedAction(addAction("Exit applet"), "Exitapplet1");

    using applet::Control;
    // These connections need the actions created above. The submenu's own entry and the separators
    // have none, as they trigger no command.
    ConnectControl(LoadSkyMapBitMap1, &QAction::triggered, presenter, Control::LoadSkyMapBitMap1);
    ConnectControl(UnloadSkyMapbitmap1, &QAction::triggered, presenter, Control::UnloadSkyMapbitmap1);
    ConnectControl(topcolour1, &QAction::triggered, presenter, Control::topcolour1);
    ConnectControl(bottomcolour1, &QAction::triggered, presenter, Control::bottomcolour1);
    ConnectControl(Aboutthisapplet1, &QAction::triggered, presenter, Control::Aboutthisapplet1);
    ConnectControl(Exitapplet1, &QAction::triggered, presenter, Control::Exitapplet1);
}

// Returns null for a control that has no entry in this menu, so callers must check the result
// before using it.
QAction* AppletPopupMenu::action(applet::Control control) const {
    using applet::Control;
    switch (control) {
    case Control::LoadSkyMapBitMap1: return LoadSkyMapBitMap1;
    case Control::UnloadSkyMapbitmap1: return UnloadSkyMapbitmap1;
    // The member is a QMenu, so its menuAction() stands for the entry; disabling or hiding that
    // affects the whole submenu.
    case Control::ChangeGradientcolour1: return ChangeGradientcolour1->menuAction();
    case Control::topcolour1: return topcolour1;
    case Control::bottomcolour1: return bottomcolour1;
    case Control::Aboutthisapplet1: return Aboutthisapplet1;
    case Control::Exitapplet1: return Exitapplet1;
    default: return nullptr;
    }
}

}  // namespace orbitrove::ui
