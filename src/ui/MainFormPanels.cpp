// The two configuration panels and their handlers.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <qdrawutil.h>
#include <QSignalBlocker>
#include <limits>

#include "settings/AppSettings.h"
#include "settings/Registry.h"
#include "ui/DirectoryTree.h"
#include "ui/HoverLabel.h"
#include "ui/MainForm.h"
#include "ui/RadioGroup.h"
#include "ui/StatusMemo.h"

namespace orbitrove::ui {

namespace {

namespace keys = settings::keys;
namespace values = settings::values;

const QColor kHeaderBlue(0, 200, 255);
const QColor kFieldGrey(128, 128, 128);
const QColor kFieldYellow(255, 255, 0);
const QColor kTeal(0, 128, 128);
const QColor kCommandBlue(0, 0, 255);

constexpr const char* kCometPrompt = "Please type comet URL here and press CHANGE";
constexpr const char* kSatellitePrompt = "Please type satellite URL here and press CHANGE";
constexpr const char* kCometKeyMissing = "comet registry error ... contact the author";
constexpr const char* kSatelliteKeyMissing = "satellite registry error ... contact the author";

// A panel with a lowered outer and a raised inner bevel; it fills its background so that what
// lies under it does not show through.
class BevelPanel : public QFrame {
public:
    explicit BevelPanel(QWidget* parent) : QFrame(parent) {
        setAutoFillBackground(true);
        setContentsMargins(2, 2, 2, 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
        qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QFont HeaderFont() {
    QFont font("Arial");
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// Section headers: centred sunken labels on light blue, bold.
QLabel* MakeHeader(QWidget* parent, const char* name, const char* text, const QRect& place) {
    auto* label = Named(new QLabel(QString::fromLatin1(text), parent), name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setFont(HeaderFont());
    label->setAutoFillBackground(true);
    QPalette look = label->palette();
    look.setColor(QPalette::Window, kHeaderBlue);
    look.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(look);
    return label;
}

QFrame* MakeSection(QWidget* parent, const char* name, const QRect& place) {
    auto* frame = Named(new QFrame(parent), name);
    frame->setGeometry(place);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return frame;
}

void GreyYellow(QWidget* widget) {
    QPalette look = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
        look.setColor(role, kFieldGrey);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        look.setColor(role, kFieldYellow);
    widget->setPalette(look);
    widget->setAutoFillBackground(true);
}

QLineEdit* MakeUrlEdit(QWidget* parent, const char* name, const QRect& place) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setGeometry(place);
    edit->setFrame(false);
    // A URL is stored as typed, however long.
    edit->setMaxLength(std::numeric_limits<int>::max());
    GreyYellow(edit);
    return edit;
}

QCheckBox* MakeFloppyCheck(QWidget* parent, const char* name, const QRect& place) {
    auto* box = Named(new QCheckBox(QStringLiteral("Floppy Copy"), parent), name);
    box->setGeometry(place);
    QPalette look = box->palette();
    look.setColor(QPalette::WindowText, kTeal);
    box->setPalette(look);
    return box;
}

HoverLabel* MakeCommand(QWidget* parent, const char* name, const char* text) {
    return Named(new HoverLabel(QString::fromLatin1(text), kCommandBlue, parent), name);
}

// A change of a check box made by a handler runs the box's own handler in place, so that an
// error in it ends the handler that made the change.
template <class Handler>
void SetCheckedInPlace(QCheckBox* box, bool checked, Handler&& handler) {
    if (box->isChecked() == checked)
        return;
    {
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
    }
    handler();
}

// Step 3 and 4 of the opening: the URL into its edit, or the message when the key is missing.
void FillUrlEdit(ports::Dialogs& dialogs, settings::Registry& registry, const char* key, QLineEdit* edit,
                 const char* prompt, const char* keyMissing) {
    if (!registry.keyExists(key)) {
        dialogs.show(ports::DialogKind::Plain, keyMissing);
        return;
    }
    registry.openKey(key, false);
    edit->setText(registry.valueExists(values::kCurrentUrl)
                      ? QString::fromStdString(registry.readString(values::kCurrentUrl))
                      : QString::fromLatin1(prompt));
    registry.closeKey();
}

// The URL keys are never created here: a missing key fails the write.
void StoreUrl(const char* key, const QLineEdit* edit) {
    const std::string url = edit->text().toStdString();
    settings::Registry registry;
    registry.openKey(key, false);
    registry.writeString(values::kCurrentUrl, url);
    registry.closeKey();
}

}  // namespace

void TMainForm::buildUrlConfigPanel() {
    URLConfigPanel = Named(new BevelPanel(this), "URLConfigPanel");
    URLConfigPanel->setGeometry(89, 88, 321, 393);
    URLConfigPanel->hide();
    QWidget* panel = URLConfigPanel;

    // Frames first, so that the controls lie above them.
    MakeSection(panel, "CometSection", {12, 12, 297, 92});
    MakeSection(panel, "SatelliteSection", {12, 112, 297, 92});
    MakeSection(panel, "AsteroidSection", {12, 212, 297, 138});

    StaticText3 = MakeHeader(panel, "StaticText3", "COMET CATALOGUE URL", {24, 20, 273, 18});
    CometURLEdit = MakeUrlEdit(panel, "CometURLEdit", {24, 46, 273, 20});
    ChangeCometURLBtn = MakeCommand(panel, "ChangeCometURLBtn", "CHANGE");
    ChangeCometURLBtn->move(48, 78);
    CometFloppyCheck = MakeFloppyCheck(panel, "CometFloppyCheck", {180, 74, 110, 20});

    StaticText5 = MakeHeader(panel, "StaticText5", "SATELLITE CATALOGUE URL", {24, 120, 273, 18});
    SatelliteURLEdit = MakeUrlEdit(panel, "SatelliteURLEdit", {24, 146, 273, 20});
    ChangeSatelliteURLBTn = MakeCommand(panel, "ChangeSatelliteURLBTn", "CHANGE");
    ChangeSatelliteURLBTn->move(48, 178);
    SatelliteFloppyCheck = MakeFloppyCheck(panel, "SatelliteFloppyCheck", {180, 174, 110, 20});

    StaticText6 = MakeHeader(panel, "StaticText6", "ASTEROID CATALOGUE TYPE", {24, 220, 273, 18});
    AsteroidRadioGroup =
        Named(new RadioGroup(" Select Download ", {"standard SkyMap", "MPCORB", "ASTORB"}, panel), "AsteroidRadioGroup");
    AsteroidRadioGroup->setGeometry(24, 244, 150, 96);
    GreyYellow(AsteroidRadioGroup);
    // Index 0 before the handler is connected: the design state runs no handler.
    AsteroidRadioGroup->setItemIndex(0);
    ChangeAsteroidBtn = MakeCommand(panel, "ChangeAsteroidBtn", "CHANGE");
    ChangeAsteroidBtn->move(210, 262);
    AsteroidFloppyCheck = MakeFloppyCheck(panel, "AsteroidFloppyCheck", {190, 300, 110, 20});
    AsteroidFloppyCheck->setToolTip("Asteroid Floppy Copy only works for standard SkyMap");

    CancelURLConfigBtn = MakeCommand(panel, "CancelURLConfigBtn", "CANCEL");
    CancelURLConfigBtn->move((panel->width() - CancelURLConfigBtn->width()) / 2, 362);

    // Keyboard order, the comet edit first.
    QWidget::setTabOrder(CometURLEdit, CometFloppyCheck);
    QWidget::setTabOrder(CometFloppyCheck, SatelliteURLEdit);
    QWidget::setTabOrder(SatelliteURLEdit, SatelliteFloppyCheck);
    QWidget::setTabOrder(SatelliteFloppyCheck, AsteroidRadioGroup->item(0));
    QWidget::setTabOrder(AsteroidRadioGroup->item(0), AsteroidRadioGroup->item(1));
    QWidget::setTabOrder(AsteroidRadioGroup->item(1), AsteroidRadioGroup->item(2));
    QWidget::setTabOrder(AsteroidRadioGroup->item(2), AsteroidFloppyCheck);

    connect(ChangeCometURLBtn, &HoverLabel::clicked, this, [this] { guarded([this] { ChangeCometURLBtnClick(); }); });
    connect(ChangeSatelliteURLBTn, &HoverLabel::clicked, this,
            [this] { guarded([this] { ChangeSatelliteURLBTnClick(); }); });
    connect(ChangeAsteroidBtn, &HoverLabel::clicked, this, [this] { guarded([this] { ChangeAsteroidBtnClick(); }); });
    connect(CancelURLConfigBtn, &HoverLabel::clicked, this, [this] { guarded([this] { CancelURLConfigBtnClick(); }); });
    connect(AsteroidRadioGroup, &RadioGroup::selectionChanged, this,
            [this] { guarded([this] { AsteroidRadioGroupClick(); }); });
    connect(CometFloppyCheck, &QCheckBox::toggled, this, [this] { guarded([this] { CometFloppyCheckClick(); }); });
    connect(SatelliteFloppyCheck, &QCheckBox::toggled, this,
            [this] { guarded([this] { SatelliteFloppyCheckClick(); }); });
    connect(AsteroidFloppyCheck, &QCheckBox::toggled, this, [this] { guarded([this] { AsteroidFloppyCheckClick(); }); });
}

void TMainForm::buildFileConfigPanel() {
    FileConfigPanel = Named(new BevelPanel(this), "FileConfigPanel");
    FileConfigPanel->setGeometry(113, 88, 281, 393);
    FileConfigPanel->hide();
    // Above the main controls, below the catalogue panel where the two overlap.
    if (URLConfigPanel)
        FileConfigPanel->stackUnder(URLConfigPanel);
    QWidget* panel = FileConfigPanel;

    PathDir = Named(new DirectoryTree(panel), "PathDir");
    PathDir->setGeometry(12, 12, 257, 297);
    PathDir->setAccessibleName("download directory");

    MakeSection(panel, "PathSection", {12, 317, 257, 64});
    StaticText2 = MakeHeader(panel, "StaticText2", "Select new directory and press CHANGE", {20, 325, 241, 18});
    ChangeLocalConfigBtn = MakeCommand(panel, "ChangeLocalConfigBtn", "CHANGE");
    ChangeLocalConfigBtn->move(44, 356);
    CancelFileConfigBtn = MakeCommand(panel, "CancelFileConfigBtn", "CANCEL");
    CancelFileConfigBtn->move(panel->width() - 44 - CancelFileConfigBtn->width(), 356);

    connect(ChangeLocalConfigBtn, &HoverLabel::clicked, this,
            [this] { guarded([this] { ChangeLocalConfigBtnClick(); }); });
    connect(CancelFileConfigBtn, &HoverLabel::clicked, this, [this] { guarded([this] { CancelFileConfigBtnClick(); }); });
}

// ---- catalogue configuration panel ----

void TMainForm::URLConfig2Click() {
    URLConfigPanel->show();
    CheckSkymapAstCat();
    settings::Registry registry;
    FillUrlEdit(dialogs_, registry, keys::kCometUrl, CometURLEdit, kCometPrompt, kCometKeyMissing);
    FillUrlEdit(dialogs_, registry, keys::kSatelliteUrl, SatelliteURLEdit, kSatellitePrompt, kSatelliteKeyMissing);
}

void TMainForm::CancelURLConfigBtnClick() { URLConfigPanel->hide(); }

void TMainForm::ChangeCometURLBtnClick() {
    StoreUrl(keys::kCometUrl, CometURLEdit);
    URLConfigPanel->hide();
}

void TMainForm::ChangeSatelliteURLBTnClick() {
    StoreUrl(keys::kSatelliteUrl, SatelliteURLEdit);
    URLConfigPanel->hide();
}

void TMainForm::ChangeAsteroidBtnClick() {
    const std::string type = host::AsteroidTypeForIndex(AsteroidRadioGroup->itemIndex());
    host::RegisterAsteroidCatalog(type, SkymapVersion, DownloadPath, dialogs_);
    {
        settings::Registry registry;
        registry.openKey(keys::kAst, true);
        registry.writeString(values::kAsteroidType, type);
        registry.closeKey();
    }
    URLConfigPanel->hide();
}

void TMainForm::AsteroidRadioGroupClick() {
    if (AsteroidRadioGroup->itemIndex() != 0) {
        AsteroidFloppyCheck->hide();  // keeps its tick
        return;
    }
    AsteroidFloppyCheck->show();
    // Only ever ticks the box: an unticked choice leaves it as it is.
    if (settings::ReadAsteroidFloppyChoice())
        SetCheckedInPlace(AsteroidFloppyCheck, true, [this] { AsteroidFloppyCheckClick(); });
}

void TMainForm::CometFloppyCheckClick() {
    settings::StoreFloppyChoice(settings::FloppyChoice::Comet, CometFloppyCheck->isChecked());
}

void TMainForm::SatelliteFloppyCheckClick() {
    settings::StoreFloppyChoice(settings::FloppyChoice::Satellite, SatelliteFloppyCheck->isChecked());
}

void TMainForm::AsteroidFloppyCheckClick() {
    settings::StoreFloppyChoice(settings::FloppyChoice::Asteroid, AsteroidFloppyCheck->isChecked());
}

// ---- download-path panel ----

void TMainForm::LocalConfig2Click() {
    CheckDownloadPath(DownloadPath);
    FileConfigPanel->show();
    PathDir->refresh();
    PathDir->selectDirectory(QString::fromStdString(DownloadPath));
}

void TMainForm::CancelFileConfigBtnClick() { FileConfigPanel->hide(); }

void TMainForm::ChangeLocalConfigBtnClick() {
    // Not tested here: an empty or vanished directory is stored as it is.
    const std::string directory = PathDir->selectedDirectory().toStdString();
    {
        settings::Registry registry;
        registry.openKey(keys::kPath, true);
        registry.writeString(values::kSetPath, directory);
        registry.closeKey();
    }
    if (!SkymapVersion.empty())
        UpdateReg();
    FileConfigPanel->hide();
    OutputMemo->setText("Current Download Directory is " + directory);
    CheckDownloadPath(DownloadPath);
}

// ---- what the settings and host code set in the window ----

void TMainForm::setFloppyChecked(settings::FloppyChoice choice, bool checked) {
    switch (choice) {
    case settings::FloppyChoice::Comet:
        SetCheckedInPlace(CometFloppyCheck, checked, [this] { CometFloppyCheckClick(); });
        break;
    case settings::FloppyChoice::Satellite:
        SetCheckedInPlace(SatelliteFloppyCheck, checked, [this] { SatelliteFloppyCheckClick(); });
        break;
    case settings::FloppyChoice::Asteroid:
        SetCheckedInPlace(AsteroidFloppyCheck, checked, [this] { AsteroidFloppyCheckClick(); });
        break;
    }
}

int TMainForm::selectedIndex() const { return AsteroidRadioGroup->itemIndex(); }

void TMainForm::selectIndex(int index) {
    if (index == AsteroidRadioGroup->itemIndex() || !AsteroidRadioGroup->item(index))
        return;
    {
        // The handler runs in place (below) rather than through the signal's guard, so that its
        // error ends the handler that changed the selection.
        const QSignalBlocker quiet(AsteroidRadioGroup);
        AsteroidRadioGroup->setItemIndex(index);
    }
    AsteroidRadioGroupClick();
}

}  // namespace orbitrove::ui
