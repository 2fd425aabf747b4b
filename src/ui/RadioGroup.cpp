#include "ui/RadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace orbitrove::ui {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_->addButton(button, i);
        layout->addWidget(button);
    }
    nameItems();
    // The group is usually named after it is built: the items follow its name.
    connect(this, &QObject::objectNameChanged, this, [this] { nameItems(); });
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && id != index_) {
            index_ = id;
            emit selectionChanged(id);
        }
    });
}

void RadioGroup::setItemIndex(int index) {
    if (index == index_)
        return;
    if (QAbstractButton* button = buttons_->button(index))
        button->setChecked(true);  // emits through idToggled
}

QAbstractButton* RadioGroup::item(int index) const { return buttons_->button(index); }

void RadioGroup::nameItems() {
    for (QAbstractButton* button : buttons_->buttons())
        button->setObjectName(QStringLiteral("%1Item%2").arg(objectName()).arg(buttons_->id(button)));
}

}  // namespace orbitrove::ui
