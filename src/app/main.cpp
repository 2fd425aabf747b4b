// Process entry: the application title, the main window first, the further-info window hidden,
// then the event loop.
#include <QApplication>

#include "ui/FormAbout2.h"
#include "ui/MainForm.h"
#include "ui/MessageDialogs.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Orbitrove");
    QApplication::setApplicationDisplayName("Orbitrove");
    QApplication::setQuitOnLastWindowClosed(false);

    orbitrove::ui::MessageDialogs dialogs;
    orbitrove::ui::TMainForm mainForm(dialogs);
    dialogs.setParentWidget(&mainForm);
    orbitrove::ui::TFormAbout2 formAbout2(&mainForm);
    formAbout2.hide();
    mainForm.setFurtherInfoWindow(&formAbout2);

    mainForm.show();
    return application.exec();
}
