#pragma once
// Small, sound records of each catalogue format, and a way to spoil one column of them.
#include <string>

namespace orbitrove::validate::fixtures {

// A published ISS element set (its checksums are right as printed).
inline const std::string kIssName = "ISS (ZARYA)";
inline const std::string kIss1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
inline const std::string kIss2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";

inline const std::string kComet =
    "C/2023 A3 Tsuchinshan-ATLAS                    2024 09 27.7384  0.391424       1.000092 308.4911 21.5597  "
    "139.1118   5.5   3.2";

inline const std::string kMpcorb =
    "00001    3.34  0.15 K205V 162.68631   73.73161   80.28698   10.58862  0.0775571  0.21406009   2.7676569  0 "
    "MPO492748  6751 115 1801-2019 0.60 M-v 30h Williams   0000 (1) Ceres                   20190915";

inline const std::string kMpcorbHeader =
    "MINOR PLANET CENTER ORBIT DATABASE (MPCORB)\n"
    "\n"
    "This file contains published orbital elements for all numbered and unnumbered\n"
    "multi-opposition minor planets.\n"
    "\n"
    "Des'n     H     G   Epoch     M        Peri.      Node       Incl.       e            n           a        "
    "Reference #Obs #Opp    Arc    rms  Perts   Computer\n"
    "-------------------------------------------------------------------------------------------------------------"
    "---------------------------------------------------------------------------------\n";

inline const std::string kAstorb =
    "     1 Ceres              E. Bowell        3.34  0.12 0.72 848.4 G       0   0   0   0   0   0 80170 7143 "
    "20250629 231.585622  73.287694  80.253476 10.587659 0.07957100   2.76773541 20250527    0.00     0.00 "
    "20250629    0.00 20250629    0.00 20250629   0.00 20250629";

// The name, the epoch, the elements and the magnitudes as plain numbers.
inline const std::string kSkyMapAsteroid =
    "     1 Ceres                2460800.5 162.68631  73.73161  80.28698  10.58862 0.0775571  2.7676569  3.34  0.15";

inline const std::string kHtml =
    "<!DOCTYPE html>\n<html><head><title>Sign in</title></head>\n<body>Please sign in.</body></html>\n";

// The line with text written over it from column col (1-based) on.
inline std::string Spoil(std::string line, std::size_t col, const std::string& text) {
    if (line.size() < col - 1 + text.size())
        line.resize(col - 1 + text.size(), ' ');
    line.replace(col - 1, text.size(), text);
    return line;
}

// A TLE line with its column 69 set to the right checksum.
inline std::string WithChecksum(std::string line) {
    int sum = 0;
    for (std::size_t i = 0; i < 68; ++i)
        sum += line[i] >= '0' && line[i] <= '9' ? line[i] - '0' : line[i] == '-' ? 1 : 0;
    line[68] = char('0' + sum % 10);
    return line;
}

}  // namespace orbitrove::validate::fixtures
