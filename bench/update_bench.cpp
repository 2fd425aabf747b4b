// orbitrove-update against the curl command line, both fetching from nginx over HTTPS on
// loopback in the same run, each in a process of its own (wall time, best of the rounds):
//   - a 64 MiB satellite catalogue (the kind's cap) written in RAM: throughput ratio (target: at
//     least 0.95 x curl); then on the disk, also against curl followed by `sync FILE`; and a
//     64 KiB file of the same kind, what a run costs besides the bytes;
//   - peak memory (ru_maxrss) for a 16 MiB and a 64 MiB file (target: within 8 MiB);
//   - a 64 MiB .gz source fetched and unpacked, against `curl | gzip -dc > file` (target: 0.8).
//   update_bench [rounds] [ram]   (default 5 rounds; "ram": the large file in RAM only)
//   UPDATE_BENCH_WRAP="perf record -g -o FILE --" update_bench ...   runs the updater under a profiler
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

#include "NginxServer.h"
#include "TempStore.h"
#include "TestCertificates.h"
#include "catalog/Catalogues.h"
#include "settings/AppSettings.h"
#include "validate/Fixtures.h"

namespace stdfs = std::filesystem;
using orbitrove::testing::NginxServer;

namespace {

struct Measured {
    double seconds = 0;
    long peakKiB = 0;
    double cpuSeconds = 0;
    int status = -1;
};

// Runs argv in a child with extra environment entries; wall time and the child's peak memory.
Measured Spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Measured m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakKiB = usage.ru_maxrss;
    m.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

// Every digit after a decimal point drawn at random: the record stays sound for its check
// (ranges, packed dates), and the text is far from a repetition of one line.
void Scramble(std::string& line, std::mt19937& generator) {
    bool fraction = false;
    for (char& c : line) {
        if (c == '.')
            fraction = true;
        else if (c < '0' || c > '9')
            fraction = false;
        else if (fraction)
            c = static_cast<char>('0' + generator() % 10);
    }
}

// Element sets that pass the satellite catalogue's check, until the file is size bytes long.
void WriteElementSets(const stdfs::path& path, std::size_t size) {
    namespace fixtures = orbitrove::validate::fixtures;
    std::ofstream out(path, std::ios::binary);
    std::mt19937 generator(42);
    std::string line1 = fixtures::kIss1, line2 = fixtures::kIss2;
    for (std::size_t written = 0; written < size; written += line1.size() + line2.size() + 2) {
        Scramble(line1, generator);
        Scramble(line2, generator);
        out << fixtures::WithChecksum(line1) << '\n' << fixtures::WithChecksum(line2) << '\n';
    }
}

// MPCORB.DAT records with random fractions, gzipped until the .gz is about target bytes.
void WriteGzipSource(const stdfs::path& dir, std::size_t target) {
    std::mt19937 generator(7);
    {
        std::ofstream out(dir / "MPCORB.DAT", std::ios::binary);
        std::string line = orbitrove::validate::fixtures::kMpcorb + "\n";
        // The random fractions pack about 4 : 1 with gzip's default level.
        for (std::size_t written = 0; written < target * 4; written += line.size()) {
            Scramble(line, generator);
            out << line;
        }
    }
    const std::string command = "gzip -kf '" + (dir / "MPCORB.DAT").string() + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "gzip failed\n");
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double MedianWall(const std::vector<Measured>& runs) {
    std::vector<double> values;
    for (const auto& m : runs)
        values.push_back(m.seconds);
    return Median(values);
}

double MedianCpu(const std::vector<Measured>& runs) {
    std::vector<double> values;
    for (const auto& m : runs)
        values.push_back(m.cpuSeconds);
    return Median(values);
}

// Each round's ratio of the two wall times: the rounds run alternately, so one round's pair
// saw much the same load on the machine.
double MedianRatio(const std::vector<Measured>& ours, const std::vector<Measured>& theirs) {
    std::vector<double> values;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        values.push_back(theirs[i].seconds / ours[i].seconds);
    return Median(values);
}

// Words split at spaces: a command to run the updater under (a profiler), from the environment.
std::vector<std::string> WrapperFromEnvironment() {
    std::vector<std::string> words;
    const char* text = std::getenv("UPDATE_BENCH_WRAP");
    std::string word;
    for (const char* c = text ? text : ""; ; ++c) {
        if (*c == ' ' || *c == '\0') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
            if (*c == '\0')
                break;
        } else {
            word += *c;
        }
    }
    return words;
}

double Best(const std::vector<Measured>& runs) {
    double best = 1e9;
    for (const auto& m : runs)
        best = std::min(best, m.seconds);
    return best;
}

double BestCpu(const std::vector<Measured>& runs) {
    double best = 1e9;
    for (const auto& m : runs)
        best = std::min(best, m.cpuSeconds);
    return best;
}

// A fresh folder in /dev/shm, or empty when there is none.
stdfs::path RamDirectory() {
    std::string pattern = "/dev/shm/orbitrove-bench-XXXXXX";
    if (!stdfs::is_directory("/dev/shm") || !::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const bool ramOnly = argc > 2 && std::string(argv[2]) == "ram";
    if (!NginxServer::installed()) {
        std::printf("nginx is not installed: nothing measured\n");
        return 0;
    }
    orbitrove::testing::TempStore store;
    const stdfs::path www = store.dir() / "www", downloads = store.dir() / "downloads", curlOut = store.dir() / "curl";
    stdfs::create_directories(www);
    stdfs::create_directories(downloads);
    stdfs::create_directories(curlOut);
    const auto certificates = orbitrove::testing::MakeTestCertificates(store.dir());
    std::printf("preparing files ...\n");
    WriteElementSets(www / "16.bin", 16u << 20);
    WriteElementSets(www / "small.bin", 64u << 10);
    // Just under the satellite catalogue's cap of 64 MiB (kSatelliteCap; the last element set
    // may pass the size asked for by a few bytes): the updater refuses a larger one.
    constexpr std::size_t kLarge = (std::size_t{64} << 20) - 1024;
    WriteElementSets(www / "large.bin", kLarge);
    if (!ramOnly) {
        WriteGzipSource(www, 64u << 20);
        std::printf(".gz source: %.1f MiB packed, %.1f MiB unpacked\n",
                    stdfs::file_size(www / "MPCORB.DAT.gz") / 1048576.0, stdfs::file_size(www / "MPCORB.DAT") / 1048576.0);
    }

    NginxServer nginx(www, store.dir() / "nginx", certificates);
    // The program finds this store through XDG_CONFIG_HOME.
    const stdfs::path config = store.dir() / "config";
    store.locations().currentUser = config / "orbitrove" / "registry" / "HKEY_CURRENT_USER.db";
    store.setString(orbitrove::settings::keys::kPath, "setpath", downloads.string());
    store.setString(orbitrove::settings::keys::kAst, "type", "MPCORB.DAT");
    store.setString(std::string(orbitrove::catalog::kAsteroidUrlKey), "MPCORB.DAT", nginx.url("/MPCORB.DAT.gz"));
    const std::vector<std::pair<std::string, std::string>> env = {
        {"XDG_CONFIG_HOME", config.string()}, {"XDG_CONFIG_DIRS", (store.dir() / "xdg").string()}};
    const std::string ca = certificates.caFile.string();

    auto updater = [&](const std::string& file) {
        store.setString(orbitrove::settings::keys::kSatelliteUrl, "current", nginx.url("/" + file));
        std::vector<std::string> command = WrapperFromEnvironment();
        for (const char* arg : {ORBITROVE_UPDATE_TOOL, "satellite", "--force", "--quiet", "--ca-file"})
            command.push_back(arg);
        command.push_back(ca);
        return Spawn(command, env);
    };
    auto curl = [&](const stdfs::path& into, const std::string& file) {
        return Spawn({"curl", "-s", "-f", "--cacert", ca, "-o", (into / file).string(), nginx.url("/" + file)}, {});
    };
    // curl followed by a flush of its file: the same durable result the updater leaves.
    auto curlSynced = [&](const stdfs::path& into, const std::string& file) {
        const std::string out = (into / file).string();
        return Spawn({"sh", "-c",
                      "curl -s -f --cacert '" + ca + "' -o '" + out + "' '" + nginx.url("/" + file) + "' && sync '" +
                          out + "'"},
                     {});
    };

    // First in RAM (/dev/shm), where both programs' files cost no disk time: what the programs
    // themselves cost. Then on the disk, where the updater's flush before the rename (which
    // keeps a power cut from leaving an empty catalogue) waits for the disk and curl's does not.
    const stdfs::path ram = RamDirectory();
    struct Place {
        const char* name;
        stdfs::path downloads;
    };
    std::vector<Place> places;
    if (!ram.empty())
        places.push_back({"in RAM (/dev/shm)", ram});
    if (!ramOnly || ram.empty())
        places.push_back({"on the disk", downloads});
    long peak16 = 0, peakLarge = 0;
    for (const Place& place : places) {
        store.setString(orbitrove::settings::keys::kPath, "setpath", place.downloads.string());
        const bool disk = place.downloads == downloads;
        std::vector<Measured> ours, theirs, theirsSynced, oursSmall, theirsSmall;
        for (int round = 0; round < rounds; ++round) {
            theirsSmall.push_back(curl(disk ? curlOut : place.downloads, "small.bin"));
            oursSmall.push_back(updater("small.bin"));
            theirs.push_back(curl(disk ? curlOut : place.downloads, "large.bin"));
            ours.push_back(updater("large.bin"));
            if (disk)
                theirsSynced.push_back(curlSynced(curlOut, "large.bin"));
            peakLarge = std::max(peakLarge, ours.back().peakKiB);
            peak16 = std::max(peak16, updater("16.bin").peakKiB);
            if (ours.back().status != 0 || theirs.back().status != 0)
                std::printf("round %d: a fetch failed (orbitrove-update %d, curl %d)\n", round, ours.back().status,
                            theirs.back().status);
        }
        const double mib = double(kLarge) / 1048576.0;
        std::printf("\n%.0f MiB over https, files %s: orbitrove-update %.0f MiB/s, curl %.0f MiB/s, ratio %.2f%s\n", mib,
                    place.name, mib / Best(ours), mib / Best(theirs), Best(theirs) / Best(ours),
                    disk ? "" : " (target >= 0.95)");
        std::printf("  wall %.3f s against %.3f s; CPU (user + system) %.3f s against %.3f s\n", Best(ours),
                    Best(theirs), BestCpu(ours), BestCpu(theirs));
        std::printf("  medians: wall %.3f s against %.3f s, CPU %.3f s against %.3f s, ratio of each round's "
                    "pair %.2f\n",
                    MedianWall(ours), MedianWall(theirs), MedianCpu(ours), MedianCpu(theirs),
                    MedianRatio(ours, theirs));
        std::printf("  a 64 KiB file (what a run costs besides the bytes): wall %.1f ms against %.1f ms, CPU %.1f ms "
                    "against %.1f ms\n",
                    Best(oursSmall) * 1e3, Best(theirsSmall) * 1e3, BestCpu(oursSmall) * 1e3, BestCpu(theirsSmall) * 1e3);
        if (disk)
            std::printf("  against curl and then `sync FILE`: %.3f s, ratio %.2f\n", Best(theirsSynced),
                        Best(theirsSynced) / Best(ours));
    }
    if (!ram.empty())
        stdfs::remove_all(ram);
    store.setString(orbitrove::settings::keys::kPath, "setpath", downloads.string());
    std::printf("peak memory: 16 MiB file %.1f MiB, %zu MiB file %.1f MiB, difference %.1f MiB (target <= 8)\n",
                peak16 / 1024.0, kLarge >> 20, peakLarge / 1024.0, std::abs(peakLarge - peak16) / 1024.0);

    if (ramOnly)
        return 0;
    std::vector<Measured> oursGz, theirsGz;
    const std::string pipeline = "curl -s -f --cacert '" + ca + "' '" + nginx.url("/MPCORB.DAT.gz") +
                                 "' | gzip -dc > '" + (curlOut / "MPCORB.DAT").string() + "'";
    for (int round = 0; round < rounds; ++round) {
        theirsGz.push_back(Spawn({"sh", "-c", pipeline}, {}));
        oursGz.push_back(Spawn({ORBITROVE_UPDATE_TOOL, "asteroid", "--force", "--quiet", "--ca-file", ca}, env));
    }
    std::printf(".gz source fetched and unpacked: orbitrove-update %.2f s, curl | gzip -dc %.2f s, ratio %.2f "
                "(target >= 0.80)\n",
                Best(oursGz), Best(theirsGz), Best(theirsGz) / Best(oursGz));
    const bool same = std::system(("cmp -s '" + (downloads / "MPCORB.DAT").string() + "' '" +
                                   (www / "MPCORB.DAT").string() + "'").c_str()) == 0;
    std::printf("unpacked file identical to the source: %s\n", same ? "yes" : "NO");
    return 0;
}
