// Process entry: the application title, the main window first, the further-info window hidden,
// then the event loop.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "DefaultsProvisioning.h"
#include "app/Application.h"
#include "settings/posix/WinePrefix.h"
#include "ui/FormAbout2.h"
#include "ui/MainForm.h"
#include "ui/MessageDialogs.h"

int main(int argc, char* argv[]) {
    // The stores, built once here and handed to the window. SkyMap Pro under Wine: its keys are
    // read and registered in its prefix (Qt ignores the option).
    auto locations = orbitrove::settings::StoreLocations::fromEnvironment();
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        locations.winePrefix = orbitrove::settings::SelectWinePrefix(orbitrove::settings::TakeWinePrefixOption(args));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orbitrove: %s\n", error.what());
        return 2;
    }
    // Outlives the application object, which shows escaped errors through it.
    orbitrove::ui::MessageDialogs dialogs;
    orbitrove::app::Application application(argc, argv);
    application.setDialogs(&dialogs);
    // The title (taskbar button, plain and error boxes) is set on the windows themselves: a Qt
    // display name would be appended to every box caption ("Warning - Orbitrove") on X11.
    QApplication::setApplicationName("Orbitrove");
    // The main window decides when the applet ends (a close may wait for a running handler).
    QApplication::setQuitOnLastWindowClosed(false);

    // An installed applet brings its default settings along; a build tree has none beside it.
    {
        namespace regtool = orbitrove::regtool;
        const auto defaults = regtool::InstalledDefaultsFile(QCoreApplication::applicationDirPath().toStdString());
        if (regtool::ProvisionMissingDefaults(defaults, std::cerr, locations) == regtool::Provisioning::Failed)
            std::cerr << "Orbitrove: the default settings in " << defaults.string() << " were not provisioned.\n";
    }

    // FormCreate runs inside the constructor; its boxes appear before the window is shown.
    orbitrove::ui::TMainForm mainForm(locations, dialogs);
    dialogs.setParentWidget(&mainForm);
    QObject::connect(&mainForm, &orbitrove::ui::TMainForm::applicationEnding, &application,
                     [] { QCoreApplication::exit(0); });

    orbitrove::ui::TFormAbout2 formAbout2(&mainForm);
    formAbout2.hide();
    mainForm.setFurtherInfoWindow(&formAbout2);

    mainForm.show();
    const int result = QApplication::exec();
    application.setDialogs(nullptr);
    return result;
}
