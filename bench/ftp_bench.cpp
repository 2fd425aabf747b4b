// FTP retrieval over loopback in active mode: our client against curl (-P -) in the same run,
// both fetching from one pyftpdlib, and our client's peak memory for a small and a large file,
// each fetch in its own process.
//
//   ftp_bench [size in MiB, default 256] [rounds, default 3]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "PyFtpServer.h"
#include "download/net/FtpClient.h"

extern char** environ;

namespace {

namespace stdfs = std::filesystem;
using namespace orbitrove;
using Clock = std::chrono::steady_clock;

// One fetch with our client, the way the asteroid command makes it.
int Fetch(std::uint16_t port, const std::string& remoteDirectory, const std::string& remoteFile,
          const std::string& localPath) {
    ports::NoPump pump;
    ports::NoTransferEvents events;
    download::net::FtpClient client(pump, events);
    try {
        client.connect("127.0.0.1", port, "anonymous", "bench@example.org");
        client.changeDir(remoteDirectory);
        client.size(remoteFile);
        client.retrieve(remoteFile, localPath);
        const int code = client.lastReplyCode();
        client.disconnect();
        return code == 226 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fetch failed: %s\n", error.what());
        return 1;
    }
}

struct ChildResult {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the child alone
    long maxRssKiB = 0;
};

// Runs a program and waits for it; the rusage of that child alone gives its peak memory.
ChildResult Run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return {};
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, seconds, cpu(usage.ru_utime) + cpu(usage.ru_stime),
            usage.ru_maxrss};
}

void MakeRandomFile(const stdfs::path& path, std::size_t mebibytes) {
    std::mt19937_64 generator(42);
    std::vector<std::uint64_t> block((1u << 20) / sizeof(std::uint64_t));
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < mebibytes; ++i) {
        for (auto& word : block)
            word = generator();
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Child mode: one fetch in a fresh process, for its peak memory.
    if (argc == 6 && std::string(argv[1]) == "--fetch")
        return Fetch(static_cast<std::uint16_t>(std::stoi(argv[2])), argv[3], argv[4], argv[5]);

    const std::size_t largeMiB = argc > 1 ? std::stoul(argv[1]) : 256;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 3;
    const std::size_t smallMiB = 16;
    if (!testing::PyFtpServer::Available()) {
        std::printf("skipped: %s\n", testing::PyFtpServer::kMissing);
        return 0;
    }
    const bool haveCurl = std::system("curl --version >/dev/null 2>&1") == 0;

    char pattern[] = "/tmp/orbitrove-ftp-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const stdfs::path top = pattern;
    const stdfs::path served = top / "served";
    stdfs::create_directories(served / "pub");
    MakeRandomFile(served / "pub" / "small.bin", smallMiB);
    MakeRandomFile(served / "pub" / "large.bin", largeMiB);

    int failures = 0;
    {
        testing::PyFtpServer server(served);
        const std::uint16_t port = server.port();
        if (!port) {
            std::printf("pyftpdlib did not start\n");
            return 1;
        }
        const std::string self = stdfs::read_symlink("/proc/self/exe").string();
        const std::string url = "ftp://127.0.0.1:" + std::to_string(port) + "/pub/large.bin";
        const double megabytes = static_cast<double>(largeMiB) * 1.048576;

        std::printf("FTP retrieval of %zu MiB over loopback from pyftpdlib, active mode, median of %d rounds\n",
                    largeMiB, rounds);
        // Both clients run as their own process and include connect and login. They write a regular
        // file in memory (the client refuses anything else, /dev/null included), where a sync costs nothing.
        const stdfs::path sinkDir = stdfs::is_directory("/dev/shm") ? stdfs::path("/dev/shm") : top;
        const std::string sink = (sinkDir / ("orbitrove-ftp-bench-" + std::to_string(::getpid()) + ".bin")).string();
        std::vector<double> ours, curl, oursCpu, curlCpu;
        for (int round = 0; round < rounds; ++round) {
            const ChildResult own = Run({self, "--fetch", std::to_string(port), "pub", "large.bin", sink});
            failures += !own.ok;
            ours.push_back(own.seconds);
            oursCpu.push_back(own.cpuSeconds);
            if (haveCurl) {
                const ChildResult peer = Run({"curl", "-P", "-", "-s", "-o", sink, url});
                failures += !peer.ok;
                curl.push_back(peer.seconds);
                curlCpu.push_back(peer.cpuSeconds);
            }
        }
        stdfs::remove(sink);
        const double ourRate = megabytes / Median(ours);
        std::printf("  FtpClient      %8.3f s  %8.1f MB/s  client CPU %6.3f s\n", Median(ours), ourRate,
                    Median(oursCpu));
        if (haveCurl) {
            const double curlRate = megabytes / Median(curl);
            std::printf("  curl -P -      %8.3f s  %8.1f MB/s  client CPU %6.3f s\n", Median(curl), curlRate,
                        Median(curlCpu));
            std::printf("  ratio          %8.2f x curl (target >= 0.80)\n", ourRate / curlRate);
        } else {
            std::printf("  curl not installed: no comparison\n");
        }

        // Peak memory: the file goes to disk block by block, so a large file costs no more than a small one.
        std::printf("Peak memory (ru_maxrss) of one fetch in its own process, written to a file\n");
        long rss[2] = {0, 0};
        const char* names[2] = {"small.bin", "large.bin"};
        const std::size_t sizes[2] = {smallMiB, largeMiB};
        for (int i = 0; i < 2; ++i) {
            const stdfs::path local = top / names[i];
            const ChildResult run = Run({self, "--fetch", std::to_string(port), "pub", names[i], local.string()});
            failures += !run.ok || stdfs::file_size(local) != sizes[i] << 20;
            stdfs::remove(local);
            rss[i] = run.maxRssKiB;
            std::printf("  %4zu MiB file  %8.1f MiB\n", sizes[i], rss[i] / 1024.0);
        }
        std::printf("  difference     %8.1f MiB (target within 8 MiB)\n", (rss[1] - rss[0]) / 1024.0);
    }
    stdfs::remove_all(top);
    if (failures)
        std::printf("%d fetch(es) failed\n", failures);
    return failures ? 1 : 0;
}
