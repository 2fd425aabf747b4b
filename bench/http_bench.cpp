// A 64 MiB body over loopback: HttpClient::get (the client GetHTTP uses) against `curl -s -o /dev/null`
// in the same run, from the same server. Prints both throughputs and the ratio (target: at least
// 0.8 x curl), and the client's peak memory (target: at most 1.25 x the body + 32 MiB).
//   http_bench [MiB] [rounds]      (HTTP_BENCH_VERBOSE=1 prints every round)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "RecordingDialogs.h"
#include "support/LoopbackHttpServer.h"
#include "download/HttpFetch.h"
#include "download/net/HttpClient.h"
#include "ports/Pump.h"
#include "ports/StatusLog.h"
#include "ports/TransferEvents.h"

namespace stdfs = std::filesystem;

namespace {

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// User and system time of this process, or of its waited-for children.
double CpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Seconds(std::chrono::steady_clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t mebibytes = argc > 1 ? std::stoul(argv[1]) : 64;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 9;
    const std::size_t size = mebibytes << 20;

    const orbitrove::bench::LoopbackHttpServer server(size);
    const std::string url = server.url("/catalogue.bin");

    const long baselineKiB = StatusKiB("VmRSS");
    orbitrove::ports::NoPump pump;
    orbitrove::ports::NoTransferEvents events;
    orbitrove::download::net::HttpClient client(pump, events);

    std::vector<double> ours, curl, oursCpu, curlCpu;
    bool failed = false;
    for (int round = 0; round < rounds && !failed; ++round) {
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        std::size_t received = 0;
        try {
            received = client.get(url).size();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "HttpClient failed: %s\n", error.what());
            failed = true;
        }
        ours.push_back(Seconds(std::chrono::steady_clock::now() - start));
        oursCpu.push_back(CpuSeconds(RUSAGE_SELF) - cpuBefore);
        if (received != size) {
            std::fprintf(stderr, "HttpClient received %zu bytes of %zu\n", received, size);
            failed = true;
        }
        const double childrenBefore = CpuSeconds(RUSAGE_CHILDREN);
        const double curlSeconds = orbitrove::bench::CurlSeconds(url, size);
        curlCpu.push_back(CpuSeconds(RUSAGE_CHILDREN) - childrenBefore);
        if (curlSeconds <= 0) {
            std::fprintf(stderr, "curl failed or is not installed\n");
            failed = true;
        }
        curl.push_back(curlSeconds);
    }
    const long peakKiB = StatusKiB("VmHWM");

    // The whole fetch as the command runs it: client, "tmp" written and synced, renamed over the target.
    double fetchSeconds = -1;
    if (!failed) {
        const stdfs::path dir = stdfs::temp_directory_path() / ("orbitrove-http-bench-" + std::to_string(::getpid()));
        stdfs::create_directories(dir);
        orbitrove::download::BuiltinSettings builtins;
        orbitrove::testing::RecordingDialogs dialogs;
        orbitrove::ports::StatusLogText log;
        orbitrove::download::HttpFetchContext context{dir.string(), dialogs, log, client, builtins};
        const auto start = std::chrono::steady_clock::now();
        orbitrove::download::GetHTTP(url, orbitrove::catalog::Kind::Comet, context);
        fetchSeconds = Seconds(std::chrono::steady_clock::now() - start);
        if (!dialogs.shown.empty() || stdfs::file_size(dir / "comet.cat") != size)
            fetchSeconds = -1;
        std::error_code ignored;
        stdfs::remove_all(dir, ignored);
    }

    if (failed)
        return 1;

    const double mib = static_cast<double>(size) / (1 << 20);
    if (std::getenv("HTTP_BENCH_VERBOSE"))
        for (std::size_t i = 0; i < ours.size(); ++i)
            std::printf("round %zu: HttpClient %.3f s (cpu %.3f), curl %.3f s (cpu %.3f)\n", i, ours[i], oursCpu[i], curl[i], curlCpu[i]);
    const double oursBest = *std::min_element(ours.begin(), ours.end());
    const double curlBest = *std::min_element(curl.begin(), curl.end());
    const double oursMedian = Median(ours);
    const double curlMedian = Median(curl);
    std::printf("body: %zu MiB over loopback, %d rounds (alternating)\n", mebibytes, rounds);
    std::printf("%-22s %10s %10s\n", "", "best", "median");
    std::printf("%-22s %7.0f MiB/s %7.0f MiB/s\n", "HttpClient::get", mib / oursBest, mib / oursMedian);
    std::printf("%-22s %7.0f MiB/s %7.0f MiB/s\n", "curl -s -o /dev/null", mib / curlBest, mib / curlMedian);
    const double ratioBest = curlBest / oursBest;
    const double ratioMedian = curlMedian / oursMedian;
    std::printf("ratio (ours / curl): best %.2f, median %.2f (target >= 0.80): %s\n", ratioBest, ratioMedian,
                ratioMedian >= 0.8 ? "met" : "NOT met");
    std::printf("CPU time per fetch (median): HttpClient %.0f ms, curl %.0f ms (its process start and sh included)\n",
                Median(oursCpu) * 1000, Median(curlCpu) * 1000);
    const double targetMiB = 1.25 * mib + 32;
    const double peakMiB = static_cast<double>(peakKiB) / 1024;
    std::printf("peak memory (VmHWM): %.1f MiB, of which %.1f MiB before the first fetch; target <= %.1f MiB: %s\n",
                peakMiB, static_cast<double>(baselineKiB) / 1024, targetMiB, peakMiB <= targetMiB ? "met" : "NOT met");
    if (fetchSeconds > 0)
        std::printf("GetHTTP into a file (tmp written, synced, renamed): %.0f MiB/s\n", mib / fetchSeconds);
    return 0;
}
