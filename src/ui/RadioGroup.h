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
    // Selects the item; emits selectionChanged when the index changes.
    void setItemIndex(int index);
    QAbstractButton* item(int index) const;

signals:
    void selectionChanged(int index);

private:
    QButtonGroup* buttons_;
    int index_ = -1;
};

}  // namespace orbitrove::ui
