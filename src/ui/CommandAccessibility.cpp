#include "ui/CommandAccessibility.h"

#include <QAccessibleWidget>
#include <QTimer>

#include "ui/HoverLabel.h"

namespace orbitrove::ui {

namespace {

class AccessibleCommand : public QAccessibleWidget {
public:
    explicit AccessibleCommand(HoverLabel* label) : QAccessibleWidget(label, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        // A command without a name of its own is called what it shows.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override {
        HoverLabel* command = label();
        // What a click could reach: a visible, enabled command. The press is answered first
        // and the handler runs from the event loop, as after a click: a command may run long
        // and must not hold the assistive tool's call.
        if (action != pressAction() || !command->isVisible() || !command->isEnabled())
            return;
        QTimer::singleShot(0, command, [command] { emit command->clicked(); });
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    HoverLabel* label() const { return static_cast<HoverLabel*>(widget()); }
};

QAccessibleInterface* CommandFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(HoverLabel::staticMetaObject.className()) && object && object->isWidgetType())
        return new AccessibleCommand(static_cast<HoverLabel*>(object));
    return nullptr;
}

}  // namespace

void InstallCommandAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(CommandFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace orbitrove::ui
