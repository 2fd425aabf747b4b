#include "MainFormFixture.h"

#include <QStringList>
#include <QWindow>
#include <QtTest>

#include "fs/Files.h"
#include "settings/AppSettings.h"
#include "ui/CaptionButton.h"
#include "ui/HoverLabel.h"
#include "FindControl.h"

namespace orbitrove::testing {

using namespace std::chrono_literals;

download::BuiltinSettings TestBuiltins() {
    download::BuiltinSettings builtins;
    builtins.endOfTransferHold = 0ms;
    builtins.timeouts = {5s, 5s, 20ms};
    return builtins;
}

MainFormFixture::MainFormFixture() : downloadDir_(store.dir() / "downloads") {
    std::filesystem::create_directories(downloadDir_);
    // Never the real floppy mount point.
    builtins.floppyRoot = (store.dir() / "floppy").string();
    std::filesystem::create_directories(builtins.floppyRoot);
}

MainFormFixture::~MainFormFixture() { form_.reset(); }

void MainFormFixture::provisionAppearance() {
    using namespace settings;
    store.setDword(keys::kFC, values::kTopColour, 16711680);
    store.setDword(keys::kFC, values::kBottomColour, 8388736);
    store.setDword(keys::kFC, values::kBackgroundKind, 0);
}

void MainFormFixture::provision() {
    using namespace settings;
    provisionAppearance();
    installSkymap();
    store.setDword(keys::kFD, values::kCometSave, 0);
    store.setDword(keys::kFD, values::kSatelliteSave, 0);
    store.setDword(keys::kFD, values::kAsteroidSave, 0);
    storeDownloadPath(downloadDir());
}

void MainFormFixture::installSkymap(const std::string& version) {
    const std::string key = std::string("Software\\SkyMap Software\\") + version;
    for (const char* sub : {"AltAzGrid", "Comet", "Asteroid", "EarthSat"})
        store.createKey(settings::RootKey::CurrentUser, key + "\\" + sub);
}

void MainFormFixture::storeDownloadPath(const std::string& path) {
    store.setString(settings::keys::kPath, settings::values::kSetPath, path);
}

void MainFormFixture::storeUrl(const std::string& catalogKind, const std::string& url) {
    store.setString(catalogKind == "comet" ? settings::keys::kCometUrl : settings::keys::kSatelliteUrl,
                    settings::values::kCurrentUrl, url);
}

void MainFormFixture::storeAsteroidType(const std::string& type) {
    store.setString(settings::keys::kAst, settings::values::kAsteroidType, type);
}

ui::TMainForm& MainFormFixture::start() {
    form_.reset();
    form_ = std::make_unique<ui::TMainForm>(store.locations(), dialogs, builtins);
    form_->show();
    if (!QTest::qWaitForWindowExposed(form_.get()))
        qWarning("the main window was not exposed");
    return *form_;
}

bool MainFormFixture::systemClose() {
    QWindow* window = form_->windowHandle();
    return window && window->close();
}

namespace {

QString LabelState(const QWidget* widget) {
    return QString("%1=%2/%3")
        .arg(widget->objectName(), widget->isHidden() ? "hidden" : "shown", widget->isEnabled() ? "enabled" : "disabled");
}

QString Join(const QStringList& items) { return items.join(' '); }

}  // namespace

QString ControlStates(const ui::TMainForm& form) {
    QStringList items;
    for (const char* name : {"CometLoad", "SatelliteLoad", "AsteroidLoad", "AbortLoad", "URLConfig", "LocalConfig"})
        items << LabelState(Control<ui::HoverLabel>(form, name));
    items << QString("CloseApp=%1").arg(Control<ui::CaptionButton>(form, "CloseApp")->isEnabled() ? "enabled" : "disabled");
    items << QString("MinApp=%1").arg(Control<ui::CaptionButton>(form, "MinApp")->isEnabled() ? "enabled" : "disabled");
    items << QString("popup=%1").arg(form.popupAutoPopup() ? "on" : "off");
    return Join(items);
}

bool WhileCommandWaits(ui::TMainForm& form, RecordingDialogs& dialogs, const std::function<void()>& action) {
    if (fs::IsExistingDirectory(form.downloadPath()))
        return false;
    bool ran = false;
    auto earlier = std::move(dialogs.onShow);
    dialogs.onShow = [&](const ShownDialog&) {
        if (!ran) {
            ran = true;
            action();
        }
    };
    QTest::mouseClick(Control<ui::HoverLabel>(form, "CometLoad"), Qt::LeftButton);
    dialogs.onShow = std::move(earlier);
    return ran;
}

QString IdleStates() {
    return Join({"CometLoad=shown/enabled", "SatelliteLoad=shown/enabled", "AsteroidLoad=shown/enabled",
                 "AbortLoad=hidden/enabled", "URLConfig=shown/enabled", "LocalConfig=shown/enabled",
                 "CloseApp=enabled", "MinApp=enabled", "popup=on"});
}

QString HttpCommandStates() {
    return Join({"CometLoad=shown/disabled", "SatelliteLoad=shown/disabled", "AsteroidLoad=shown/disabled",
                 "AbortLoad=hidden/enabled", "URLConfig=shown/disabled", "LocalConfig=shown/disabled",
                 "CloseApp=disabled", "MinApp=enabled", "popup=off"});
}

QString AsteroidStates(bool abortShown) {
    return Join({"CometLoad=shown/disabled", "SatelliteLoad=shown/disabled", "AsteroidLoad=hidden/enabled",
                 abortShown ? "AbortLoad=shown/enabled" : "AbortLoad=hidden/enabled", "URLConfig=shown/disabled",
                 "LocalConfig=shown/disabled", "CloseApp=disabled", "MinApp=enabled", "popup=off"});
}

}  // namespace orbitrove::testing
