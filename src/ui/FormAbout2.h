#pragma once
// The further-info window: links to related pages and to the applet's maintainer.
#include <QDialog>

namespace orbitrove::ui {

class TFormAbout2 : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout2(QWidget* parent = nullptr);
    void FormCreate();
    void Button1Click();
};

}  // namespace orbitrove::ui
