// The comet command through the real window, offscreen: a click on "Download COMET data" fetches a
// 128 MiB body from a loopback server into comet.cat ("tmp" written, synced, renamed), against
// `curl -s -o /dev/null` from the same server in the same run, and against curl writing a file
// in the same folder followed by `sync FILE` (the same end result as the command). Prints the
// throughputs, the ratios (target: at least 0.5 x curl), the pumps and bar paints per fetch, and
// the longest pause in the window's event processing (target: under 50 ms), taken from a 1 ms
// timer that records how late it fires.
//   window_http_bench [MiB] [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/FindControl.h"
#include "support/LoopbackHttpServer.h"
#include "support/MainFormFixture.h"
#include "ui/HoverLabel.h"
#include "ui/TransferProgressBar.h"

using namespace orbitrove;

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Counts the bar's paints.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

struct Round {
    double seconds = 0;
    double transferSeconds = 0;  // click to the pump after the last block
    double longestPauseMs = 0;
    double transferPauseMs = 0;
    long pumps = 0;
    int paints = 0;
    bool ok = false;
};

// The longest gap between successive moments, from 0 to the end.
double LongestGapMs(const std::vector<qint64>& moments, qint64 end) {
    qint64 longest = 0, previous = 0;
    for (qint64 moment : moments) {
        if (moment > end)
            break;
        longest = std::max(longest, moment - previous);
        previous = moment;
    }
    return static_cast<double>(std::max(longest, end - previous)) / 1e6;
}

Round FetchThroughWindow(testing::MainFormFixture& fixture, std::size_t size) {
    ui::TMainForm& form = fixture.form();
    Round round;
    QElapsedTimer clock;
    auto* bar = testing::Control<ui::TransferProgressBar>(form, "ProgressBar1");
    // The window also pumps while the file is flushed: the transfer ends with the last block's pump.
    qint64 lastBlock = 0;
    std::int32_t lastPosition = -1;
    form.setPumpHook([&] {
        ++round.pumps;
        if (bar->transferPosition() != lastPosition) {
            lastPosition = bar->transferPosition();
            lastBlock = clock.nsecsElapsed();
        }
    });
    PaintCounter paints(bar);

    // The timer fires whenever events are processed and 1 ms has passed: the gaps between its
    // firings are the times the window took no events.
    std::vector<qint64> fired;
    fired.reserve(1 << 16);
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] { fired.push_back(clock.nsecsElapsed()); });
    probe.start();
    fixture.dialogs.shown.clear();
    auto* cometLoad = testing::Control<ui::HoverLabel>(form, "CometLoad");

    clock.start();
    QTest::mouseClick(cometLoad, Qt::LeftButton);
    const qint64 end = clock.nsecsElapsed();
    probe.stop();
    form.setPumpHook({});

    round.seconds = static_cast<double>(end) / 1e9;
    round.transferSeconds = static_cast<double>(lastBlock) / 1e9;
    round.longestPauseMs = LongestGapMs(fired, end);
    round.transferPauseMs = LongestGapMs(fired, lastBlock);
    round.paints = paints.paints;
    const auto file = std::filesystem::path(fixture.downloadDir()) / "comet.cat";
    std::error_code error;
    round.ok = fixture.dialogs.shown.empty() && std::filesystem::file_size(file, error) == size;
    std::filesystem::remove(file, error);
    return round;
}

// curl writing a file in folder (its own time), and that plus `sync FILE`: what the command
// leaves, a flushed file.
struct CurlToDisk {
    double written = -1;
    double synced = -1;
};

CurlToDisk CurlToDiskSeconds(const std::string& url, std::size_t size, const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "curl.out";
    CurlToDisk result;
    const double seconds = bench::CurlSeconds(url, size, file.string());
    const auto start = std::chrono::steady_clock::now();
    const bool synced = std::system(("sync '" + file.string() + "'").c_str()) == 0;
    const double syncSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code error;
    std::filesystem::remove(file, error);
    if (seconds > 0 && synced)
        result = {seconds, seconds + syncSeconds};
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t mebibytes = argc > 1 ? std::stoul(argv[1]) : 128;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 5;
    const std::size_t size = mebibytes << 20;

    bench::LoopbackHttpServer server(size);
    testing::MainFormFixture fixture;
    fixture.provision();
    // The product's time limits; the full bar's hold at the end is a pause for the eye, not transfer.
    const std::string floppy = fixture.builtins.floppyRoot;
    fixture.builtins = download::BuiltinSettings{};
    fixture.builtins.floppyRoot = floppy;
    fixture.builtins.endOfTransferHold = std::chrono::milliseconds(0);
    fixture.storeUrl("comet", server.url("/comets.txt"));
    fixture.start();

    std::vector<Round> ours;
    std::vector<double> curl, curlToFile, curlToDisk;
    for (int i = 0; i < rounds; ++i) {
        const Round round = FetchThroughWindow(fixture, size);
        if (!round.ok) {
            std::fprintf(stderr, "the comet command failed (round %d)\n", i);
            return 1;
        }
        ours.push_back(round);
        const double seconds = bench::CurlSeconds(server.url("/comets.txt"), size);
        if (seconds <= 0) {
            std::fprintf(stderr, "curl failed or is not installed\n");
            return 1;
        }
        curl.push_back(seconds);
        const CurlToDisk toDisk = CurlToDiskSeconds(server.url("/comets.txt"), size, fixture.downloadDir());
        if (toDisk.synced <= 0) {
            std::fprintf(stderr, "curl into a file failed\n");
            return 1;
        }
        curlToFile.push_back(toDisk.written);
        curlToDisk.push_back(toDisk.synced);
        if (qEnvironmentVariableIsSet("WINDOW_BENCH_VERBOSE"))
            std::printf("round %d: window %.3f s (transfer %.3f s), longest pause %.1f ms (in the transfer %.1f ms), "
                        "%ld pumps, %d paints; curl %.3f s, into a file %.3f s, and sync %.3f s\n",
                        i, round.seconds, round.transferSeconds, round.longestPauseMs, round.transferPauseMs,
                        round.pumps, round.paints, seconds, toDisk.written, toDisk.synced);
    }

    std::vector<double> whole, transfer, pauses, transferPauses;
    for (const Round& round : ours) {
        whole.push_back(round.seconds);
        transfer.push_back(round.transferSeconds);
        pauses.push_back(round.longestPauseMs);
        transferPauses.push_back(round.transferPauseMs);
    }
    const double mib = static_cast<double>(mebibytes);
    const auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    const auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf("body: %zu MiB over loopback, %d rounds (alternating), offscreen\n", mebibytes, rounds);
    std::printf("%-44s %10s %10s\n", "", "best", "median");
    std::printf("%-44s %7.0f MiB/s %7.0f MiB/s\n", "curl -s -o /dev/null", mib / best(curl), mib / Median(curl));
    std::printf("%-44s %7.0f MiB/s %7.0f MiB/s\n", "curl -s -o FILE", mib / best(curlToFile), mib / Median(curlToFile));
    std::printf("%-44s %7.0f MiB/s %7.0f MiB/s\n", "curl -s -o FILE, then sync FILE", mib / best(curlToDisk),
                mib / Median(curlToDisk));
    std::printf("%-44s %7.0f MiB/s %7.0f MiB/s\n", "window: click to the last block", mib / best(transfer),
                mib / Median(transfer));
    std::printf("%-44s %7.0f MiB/s %7.0f MiB/s\n", "window: click to comet.cat synced and renamed",
                mib / best(whole), mib / Median(whole));
    const double ratio = Median(curl) / Median(transfer);
    std::printf("ratio (window transfer / curl): best %.2f, median %.2f (target >= 0.50): %s\n",
                best(curl) / best(transfer), ratio, ratio >= 0.5 ? "met" : "NOT met");
    std::printf("ratio (window transfer / curl -o FILE): best %.2f, median %.2f\n", best(curlToFile) / best(transfer),
                Median(curlToFile) / Median(transfer));
    std::printf("ratio (whole command / curl into /dev/null): best %.2f, median %.2f\n", best(curl) / best(whole),
                Median(curl) / Median(whole));
    const double wholeRatio = Median(curlToDisk) / Median(whole);
    std::printf("ratio (whole command / curl into a file and sync): best %.2f, median %.2f (target >= 0.50): %s\n",
                best(curlToDisk) / best(whole), wholeRatio, wholeRatio >= 0.5 ? "met" : "NOT met");
    std::printf("per fetch: %ld pumps, %d bar paints\n", ours.back().pumps, ours.back().paints);
    std::printf("longest pause in event processing, transfer: %.1f ms (target < 50 ms): %s\n", worst(transferPauses),
                worst(transferPauses) < 50 ? "met" : "NOT met");
    std::printf("longest pause in event processing, whole command (with the final flush and rename): %.1f ms "
                "(target < 50 ms): %s\n",
                worst(pauses), worst(pauses) < 50 ? "met" : "NOT met");
    return 0;
}
