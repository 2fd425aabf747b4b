/*
 * Builds a frameless, fixed-width dialog with a painted title bar, the texts from its settings, a
 * block of system details and two buttons. The constructor settles size and position first;
 * execute() then plays an outline animation towards that rectangle and enters the modal loop. OK
 * is connected here to accept the dialog, while the other button is only created and handed out
 * through furtherInfoButton() for a caller to connect.
 */
#include "ui/AboutBox.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QScreen>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <unistd.h>

#include "ui/SunkenLabel.h"

namespace orbitrove::ui {
namespace {

// The caption strip, painted as a colour gradient; dragging it moves the box.
class GradientTitleBar : public QWidget {
public:
    GradientTitleBar(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
        setFixedHeight(22);
        setObjectName("AboutTitleBar");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setColorAt(0, QColor(0, 0, 128));
        gradient.setColorAt(1, QColor(16, 132, 208));
        painter.fillRect(rect(), gradient);
        QFont captionFont = font();
        captionFont.setBold(true);
        painter.setFont(captionFont);
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, caption_);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The native window handle is null until the window has been created. From here the window
        // system carries out the drag, so no move events are tracked.
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }

private:
    QString caption_;
};

// Returns the text after the colon of the first "model name" line, so several cores still give one
// name. Where the file can't be opened or has no such line, the CPU architecture stands in.
QString ProcessorName() {
    QFile cpuinfo("/proc/cpuinfo");
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : cpuinfo.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    }
    return QSysInfo::currentCpuArchitecture();
}

}  // namespace

QStringList AboutBox::systemInformation() {
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, which shows as 0 KB. Widening to qint64 before multiplying
    // keeps large memory sizes from overflowing a 32-bit long: 262144 pages of 4096 bytes give
    // 1048576 KB.
    const qint64 availableKb = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize / 1024 : 0;
    return {
        QStringLiteral("Available memory: %L1 KB").arg(availableKb),
        QStringLiteral("Platform: %1 (%2)").arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion()),
        QStringLiteral("Processor: %1").arg(ProcessorName()),
    };
}

AboutBox::AboutBox(const AboutSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("LMDAboutDlg1");
    setWindowTitle(settings.caption);
    // Closing only hides the box, so its owner can still use it after exec() returns and remains
    // responsible for deleting it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(2, 2, 2, 8);
    frame->addWidget(new GradientTitleBar(settings.caption, this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    auto* name = new SunkenLabel(settings.applicationName, this);
    name->setObjectName("AboutName");
    QFont nameFont("Arial");
    nameFont.setPointSize(30);
    nameFont.setBold(true);
    name->setFont(nameFont);
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, namePalette.color(QPalette::Dark));
    name->setPalette(namePalette);
    name->setAlignment(Qt::AlignCenter);
    // The height follows the 30-point font's own metrics, with 4 pixels to spare, so the layout
    // can't squeeze the name.
    name->setMinimumHeight(QFontMetrics(nameFont).height() + 4);
    body->addWidget(name);

    // Adds a centred, wrapping label to the body and returns it, so that a caller can change it,
    // as the left-aligned system details do.
    auto addText = [&](const QString& text, const char* objectName) {
        auto* label = new QLabel(text, this);
        label->setObjectName(objectName);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        body->addWidget(label);
        return label;
    };
    addText(settings.version, "AboutVersion");
    addText(settings.description, "AboutDescription");
    addText(settings.notice, "AboutNotice");

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    body->addWidget(separator);
    addText(systemInformation().join('\n'), "AboutSystemInfo")->setAlignment(Qt::AlignLeft);
    frame->addLayout(body);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 0);
    buttons->addStretch();
    furtherInfo_ = new QPushButton(settings.customButton, this);
    furtherInfo_->setObjectName("AboutFurtherInfo");
    // Dialog buttons are auto-default and would take over Enter on gaining focus; switching that
    // off leaves Enter with OK.
    furtherInfo_->setAutoDefault(false);
    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("AboutOK");
    ok_->setDefault(true);  // Enter; Esc rejects the dialog, which closes it too
    buttons->addWidget(furtherInfo_);
    buttons->addWidget(ok_);
    frame->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    // The width is fixed before adjustSize() so that the height suits labels wrapped at 360
    // pixels; the centring below then needs the final size.
    setFixedWidth(360);
    adjustSize();
    if (parent) {
        const QRect host = parent->window()->frameGeometry();
        move(host.center() - QPoint(width() / 2, height() / 2));
    }
}

void AboutBox::mousePressEvent(QMouseEvent* event) { QDialog::mousePressEvent(event); }

// Reads pos() and size() as the constructor left them, so it has to run before the box is shown.
// The outline is a local without a parent, a window of its own that vanishes on return.
void AboutBox::explode() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    // Outline rectangles growing from the box's centre to its place, about 120 ms in all.
    const QRect target(pos(), size());
    QRubberBand outline(QRubberBand::Rectangle);
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step) {
        // Multiplying before dividing keeps the steps even: a width of 360 grows 45, 90 and so on,
        // reaching exactly 360 at step 8.
        const int w = target.width() * step / kSteps;
        const int h = target.height() * step / kSteps;
        outline.setGeometry(QRect(target.center() - QPoint(w / 2, h / 2), QSize(w, h)));
        outline.show();
        QEventLoop wait;
        QTimer::singleShot(15, &wait, &QEventLoop::quit);
        // A short event loop, unlike a plain sleep, lets the outline be painted between steps;
        // clicks and keys are held back until it ends.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

int AboutBox::execute() {
    explode();
    return exec();
}

}  // namespace orbitrove::ui
