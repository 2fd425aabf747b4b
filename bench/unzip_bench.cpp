// Extraction of a 200 MiB deflated entry: ExtractArchive against Info-ZIP's `unzip -o` in the same run.
// Prints both times and the ratio (target: at most 1.25 x unzip's time).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "RecordingDialogs.h"
#include "download/ZipExtract.h"

namespace stdfs = std::filesystem;

namespace {

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 200;
    const stdfs::path dir = stdfs::temp_directory_path() / ("orbitrove-unzip-bench-" + std::to_string(::getpid()));
    stdfs::create_directories(dir / "ours");
    stdfs::create_directories(dir / "unzip");

    // Catalogue-like lines: numbers that deflate to roughly a third, as orbit catalogues do.
    {
        std::ofstream out(dir / "MPCORB.DAT", std::ios::binary);
        unsigned seed = 42;
        std::string line;
        std::size_t written = 0;
        while (written < megabytes << 20) {
            line.clear();
            for (int field = 0; field < 12; ++field) {
                seed = seed * 1103515245u + 12345u;
                line += std::to_string((seed >> 8) % 1000000) + ' ';
            }
            line += '\n';
            out << line;
            written += line.size();
        }
    }
    Run("cd '" + dir.string() + "' && zip -q -1 MPCORB.ZIP MPCORB.DAT && rm MPCORB.DAT");
    const std::string archive = (dir / "MPCORB.ZIP").string();
    std::printf("archive: %.1f MiB deflated, %zu MiB unpacked\n", double(stdfs::file_size(archive)) / (1 << 20), megabytes);

    orbitrove::testing::RecordingDialogs dialogs;
    double best_unzip = 1e9, best_ours = 1e9;
    for (int round = 0; round < 3; ++round) {
        best_unzip = std::min(best_unzip, Seconds([&] { Run("unzip -o -q '" + archive + "' -d '" + (dir / "unzip").string() + "'"); }));
        best_ours = std::min(best_ours, Seconds([&] { orbitrove::download::ExtractArchive(archive, (dir / "ours").string(), dialogs); }));
    }
    if (!dialogs.shown.empty() || stdfs::file_size(dir / "ours" / "MPCORB.DAT") != stdfs::file_size(dir / "unzip" / "MPCORB.DAT")) {
        std::fprintf(stderr, "extraction differs from unzip's\n");
        return 1;
    }
    std::printf("unzip -o:       %.3f s\n", best_unzip);
    std::printf("ExtractArchive: %.3f s\n", best_ours);
    std::printf("ratio:          %.2f x unzip's time (target <= 1.25)\n", best_ours / best_unzip);
    stdfs::remove_all(dir);
    return 0;
}
