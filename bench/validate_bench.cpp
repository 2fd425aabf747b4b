// Validating a real-size MPCORB.DAT against merely counting its lines with wc -l, on the same
// file in the same run, then a TLE file the same way. Generates the files itself: the MPC's
// header, then 1.5 million orbit records in the export format (about 300 MB); and a third as
// many three-line element sets with names (about 85 MB), every name line checked too.
//
//   build-rel/bench/validate_bench [records] [rounds]      defaults: 1500000, 5
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "validate/Validate.h"

namespace stdfs = std::filesystem;
using Seconds = std::chrono::duration<double>;

namespace {

// Writes the whole file through one stdio stream. A failure to create or close it ends the program
// with status 1, so the caller has no result to check.
void Generate(const stdfs::path& path, long records) {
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
        // f runs from 0 to 0.99999 and starts over every 100000 records, so the fields vary but
        // keep their ranges. Record 50000 has f = 0.5, which gives 15.00 for the first decimal
        // field, then 180.00000, 179.99500, 90.00000 and 20.00000 for the four angles.
        const double f = double(i % 100000) / 100000.0;
        std::snprintf(line, sizeof line,
                      "%07ld %5.2f %5.2f K25BL %9.5f  %9.5f  %9.5f  %9.5f  %9.7f %11.8f %11.7f  0 MPO%06ld %5ld %3ld "
                      "2000-2025 0.%02ld M-v 38h MPCLINUX   0000 (%ld) Generated                20250101\n",
                      i % 10000000, 10 + 10 * f, 0.15, 360 * f, 359.99 * (1 - f), 180 * f, 40 * f, 0.3 * f,
                      0.1 + f, 2 + f, i % 1000000, 100 + i % 5000, 1 + i % 50, i % 100, i);
        std::fputs(line, out);
    }
    // stdio still holds the tail of the data here, so a full disk may show up only when fclose
    // flushes it.
    if (std::fclose(out) != 0) {
        std::perror("cannot write the bench file");
        std::exit(1);
    }
}

// A TLE line with its column 69 set to the modulo-10 checksum of columns 1-68.
std::string WithChecksum(std::string line) {
    // Needs at least 69 characters: 68 are summed and the one at index 68 is overwritten. A digit
    // counts as its value, a minus as 1 and anything else as 0, so "-.00002182" adds 1 + 2 + 1 + 8
    // + 2 = 14.
    int sum = 0;
    for (std::size_t i = 0; i < 68; ++i)
        sum += line[i] >= '0' && line[i] <= '9' ? line[i] - '0' : line[i] == '-' ? 1 : 0;
    line[68] = char('0' + sum % 10);
    return line;
}

void GenerateTle(const stdfs::path& path, long sets) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror("cannot create the bench file");
        std::exit(1);
    }
    char line1[80], line2[80];
    for (long i = 0; i < sets; ++i) {
        // Stays within 10000 to 99999, so the number fills its five columns; it repeats after
        // 90000 sets.
        const long number = 10000 + i % 90000;
        const double f = double(i % 100000) / 100000.0;
        // Both formats come to exactly 69 characters and end in a space, which holds the place
        // that WithChecksum fills. The day is zero-padded to 12 characters: f = 0.5 gives
        // 183.00000000.
        std::snprintf(line1, sizeof line1, "1 %05ldU 98067A   25%012.8f -.00002182  00000-0 -11606-4 0  292 ", number,
                      1 + 364 * f);
        std::snprintf(line2, sizeof line2, "2 %05ld %8.4f %8.4f 0006703 130.5360 325.0288 15.72125391%05ld ", number,
                      180 * f, 360 * f, i % 100000);
        std::fprintf(out, "0 STARLINK-%-13ld\n%s\n%s\n", i, WithChecksum(line1).c_str(), WithChecksum(line2).c_str());
    }
    if (std::fclose(out) != 0) {
        std::perror("cannot write the bench file");
        std::exit(1);
    }
}

double TimeWc(const stdfs::path& path) {
    // The child inherits a copy of any unflushed output, and its freopen would write that out a
    // second time.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        // execlp returns only when wc could not be started. _exit then leaves without running the
        // parent's exit handlers in the child, and the status 127 makes the check below fail.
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

// The time covers opening the file as well as reading and checking it; the comparison of the
// outcome comes after the clock has stopped.
double TimeValidate(orbitrove::validate::Format format, const stdfs::path& path, long records) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    const orbitrove::validate::Outcome outcome = orbitrove::validate::ValidateStream(format, in);
    const double took = Seconds(std::chrono::steady_clock::now() - start).count();
    // The exact count is required too, so a validator that skipped records cannot pass as a fast
    // one. For TLE a record is a whole set, not a line.
    if (!outcome.ok || outcome.records != std::uint64_t(records)) {
        std::fprintf(stderr, "validation disagrees with the generated file: %s (%llu records)\n", outcome.reason.c_str(),
                     static_cast<unsigned long long>(outcome.records));
        std::exit(1);
    }
    return took;
}

// Takes a copy, so the caller's order survives the sort. Needs at least one value; with an even
// count it returns the upper of the middle two, 3 for {1, 2, 3, 4}.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Measure(orbitrove::validate::Format format, const stdfs::path& path, long records, int rounds) {
    std::printf("%s: %ld records, %.1f MB\n", path.filename().c_str(), records, double(stdfs::file_size(path)) / 1e6);
    TimeWc(path);  // both read from the page cache from here on
    std::vector<double> wc, validate;
    // The two take turns, so a change in the machine's load during the run tends to touch both.
    for (int i = 0; i < rounds; ++i) {
        wc.push_back(TimeWc(path));
        validate.push_back(TimeValidate(format, path, records));
    }
    const double wcBest = *std::min_element(wc.begin(), wc.end());
    const double validateBest = *std::min_element(validate.begin(), validate.end());
    std::printf("wc -l:     best %.3f s, median %.3f s\n", wcBest, Median(wc));
    std::printf("validate:  best %.3f s, median %.3f s\n", validateBest, Median(validate));
    // Each ratio divides two summaries, not the times of one round: bests of 0.060 s and 0.030 s
    // print 2.00. The target is only printed and does not affect the exit status.
    std::printf("ratio validate / wc -l: best %.2f, median %.2f (target: at most 3)\n", validateBest / wcBest,
                Median(validate) / Median(wc));
}

}  // namespace

int main(int argc, char** argv) {
    const long records = argc > 1 ? std::atol(argv[1]) : 1500000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // The process id keeps the files of simultaneous runs apart.
    const stdfs::path dir = stdfs::temp_directory_path() / ("orbitrove-validate-bench-" + std::to_string(getpid()));
    stdfs::create_directories(dir);
    const stdfs::path mpcorb = dir / "MPCORB.DAT";
    Generate(mpcorb, records);
    Measure(orbitrove::validate::Format::Mpcorb, mpcorb, records, rounds);
    // Removed before the next file is generated, so the two never take up disk space together.
    stdfs::remove(mpcorb);

    const stdfs::path tle = dir / "satellites.tle";
    // Three lines a set, so 1500000 records become 500000 sets and about the same number of lines.
    const long sets = records / 3;
    GenerateTle(tle, sets);
    Measure(orbitrove::validate::Format::Tle, tle, sets, rounds);
    stdfs::remove_all(dir);
    return 0;
}
