#pragma once
// A framed group of radio items with one selected index; every change of the selection, by the
// user or by the program, emits selectionChanged.
#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace orbitrove::ui {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int itemIndex() const { return index_; }
    int count() const { return static_cast<int>(buttons_->buttons().size()); }
    // Selects the item; emits selectionChanged when the index changes. An index that names no
    // item changes nothing.
    void setItemIndex(int index);
    // The radio button of an item ("<group name>Item<index>" as its objectName).
    QAbstractButton* item(int index) const;

signals:
    void selectionChanged(int index);

private:
    void nameItems();

    QButtonGroup* buttons_;
    int index_ = -1;
};

}  // namespace orbitrove::ui
