// The application object's safety net: an error that escapes an event outside the handlers'
// guard reaches the default error handler instead of Qt's event loop.
#include <QtTest>
#include <stdexcept>

#include "RecordingDialogs.h"
#include "app/Application.h"

using namespace orbitrove;

namespace {

// Throws from event() itself, so the exception passes straight into Qt's event delivery. Other
// event types are handled as usual.
class Throwing : public QObject {
protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Cannot create file /tmp/x");
        return QObject::event(event);
    }
};

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void escapedErrorIsShownAndTheLoopGoesOn() {
        // The cast holds because main() creates an app::Application before the test runs.
        auto* application = static_cast<app::Application*>(QCoreApplication::instance());
        testing::RecordingDialogs dialogs;
        application->setDialogs(&dialogs);
        Throwing target;
        // Two events, because the second error can be shown just if the loop survived the first.
        // Qt takes ownership of posted events.
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        // Done before the comparisons, which return on failure: the application must not keep a
        // pointer to the local dialogs.
        application->setDialogs(nullptr);
        QCOMPARE(dialogs.shown.size(), std::size_t(2));
        QCOMPARE(dialogs.shown[0].kind, ports::DialogKind::AppError);
        // The thrown text has no full stop; the error handler adds it.
        QCOMPARE(QString::fromStdString(dialogs.shown[0].text), QString("Cannot create file /tmp/x."));
    }
};

int main(int argc, char** argv) {
    app::Application application(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
