// The progress bar under a flood of positions, as a fast transfer sends them: every position is
// taken at once, but the bar paints at most once per display frame and ends on the last one.
#include <QScreen>
#include <QtTest>
#include <vector>

#include "support/UiTest.h"
#include "ui/TransferProgressBar.h"

namespace tst_progress_bar {

using orbitrove::ui::TransferProgressBar;

namespace {

class PaintedValues : public QObject {
public:
    explicit PaintedValues(QProgressBar* bar) : bar_(bar) { bar->installEventFilter(this); }
    std::vector<int> values;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            values.push_back(bar_->value());
        return false;
    }

private:
    QProgressBar* bar_;
};

}  // namespace

class TestProgressBar : public QObject {
    Q_OBJECT
private slots:
    void paintsAtTheDisplaysPaceAndEndsOnTheLastPosition() {
        TransferProgressBar bar;
        bar.resize(161, 18);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        PaintedValues painted(&bar);

        bar.setTransferMaximum(16384);
        QCOMPARE(painted.values.size(), std::size_t(0));  // nothing to show yet: still empty
        QElapsedTimer clock;
        clock.start();
        for (int block = 1; block <= 8000; ++block) {
            bar.setTransferPosition(block);
            QCOMPARE(bar.transferPosition(), block);
        }
        const qint64 frameMs = qint64(1000 / bar.screen()->refreshRate());
        const qint64 frames = clock.elapsed() / frameMs + 2;
        QVERIFY2(qint64(painted.values.size()) <= frames, qPrintable(QString::number(painted.values.size())));
        // The value is current at once; the picture follows once the frame is over.
        QCOMPARE(bar.value(), bar.maximum() * 8000 / 16384);
        QTRY_VERIFY(!painted.values.empty() && painted.values.back() == bar.value());

        // The end is painted at once, however soon it comes.
        bar.setTransferPosition(8001);
        bar.showEnd();
        QCOMPARE(painted.values.back(), bar.maximum());
    }
};

ORBITROVE_UI_TEST(TestProgressBar)

}  // namespace tst_progress_bar
#include "tst_progress_bar.moc"
