// Validating a real-size MPCORB.DAT against merely counting its lines with wc -l, on the same
// file in the same run. Generates the file itself: the MPC's header, then 1.5 million orbit
// records in the export format (about 300 MB).
//
//   build-rel/bench/validate_bench [records] [rounds]      defaults: 1500000, 5
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "validate/Validate.h"

namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;

namespace {

void Generate(const fs::path& path, long records) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror("cannot create the bench file");
        std::exit(1);
    }
    std::fputs("MINOR PLANET CENTER ORBIT DATABASE (MPCORB)\n\nGenerated for the validation benchmark.\n\n", out);
    std::fputs(std::string(202, '-').append("\n").c_str(), out);
    char line[256];
    for (long i = 0; i < records; ++i) {
        if (i == records / 2)
            std::fputs("\n", out);  // the blank line between the numbered and unnumbered orbits
        const double f = double(i % 100000) / 100000.0;
        std::snprintf(line, sizeof line,
                      "%07ld %5.2f %5.2f K25BL %9.5f  %9.5f  %9.5f  %9.5f  %9.7f %11.8f %11.7f  0 MPO%06ld %5ld %3ld "
                      "2000-2025 0.%02ld M-v 38h MPCLINUX   0000 (%ld) Generated                20250101\n",
                      i % 10000000, 10 + 10 * f, 0.15, 360 * f, 359.99 * (1 - f), 180 * f, 40 * f, 0.3 * f,
                      0.1 + f, 2 + f, i % 1000000, 100 + i % 5000, 1 + i % 50, i % 100, i);
        std::fputs(line, out);
    }
    if (std::fclose(out) != 0) {
        std::perror("cannot write the bench file");
        std::exit(1);
    }
}

double TimeWc(const fs::path& path) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        execlp("wc", "wc", "-l", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double took = Seconds(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "wc -l failed\n");
        std::exit(1);
    }
    return took;
}

double TimeValidate(const fs::path& path, long records) {
    const auto start = std::chrono::steady_clock::now();
    const orbitrove::validate::Outcome outcome = orbitrove::validate::ValidateFile(orbitrove::validate::Format::Mpcorb, path);
    const double took = Seconds(std::chrono::steady_clock::now() - start).count();
    if (!outcome.ok || outcome.records != std::uint64_t(records)) {
        std::fprintf(stderr, "validation disagrees with the generated file: %s (%llu records)\n", outcome.reason.c_str(),
                     static_cast<unsigned long long>(outcome.records));
        std::exit(1);
    }
    return took;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const long records = argc > 1 ? std::atol(argv[1]) : 1500000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const fs::path dir = fs::temp_directory_path() / ("orbitrove-validate-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "MPCORB.DAT";
    Generate(path, records);
    std::printf("MPCORB.DAT: %ld records, %.1f MB\n", records, double(fs::file_size(path)) / 1e6);

    TimeWc(path);  // both read from the page cache from here on
    std::vector<double> wc, validate;
    for (int i = 0; i < rounds; ++i) {
        wc.push_back(TimeWc(path));
        validate.push_back(TimeValidate(path, records));
    }
    fs::remove_all(dir);

    const double wcBest = *std::min_element(wc.begin(), wc.end());
    const double validateBest = *std::min_element(validate.begin(), validate.end());
    std::printf("wc -l:     best %.3f s, median %.3f s\n", wcBest, Median(wc));
    std::printf("validate:  best %.3f s, median %.3f s\n", validateBest, Median(validate));
    std::printf("ratio validate / wc -l: best %.2f, median %.2f (target: at most 3)\n", validateBest / wcBest,
                Median(validate) / Median(wc));
    return 0;
}
