#!/usr/bin/env python3
"""Writes a catalogue that passes its format's check, at least BYTES long, for the end-to-end
check and the Windows benchmarks (the records are tests/validate/Fixtures.h's):

    catalogue_samples.py comet|tle|skymap|mpcorb OUT BYTES"""
import sys

COMET = ("C/2023 A3 Tsuchinshan-ATLAS                    2024 09 27.7384  0.391424       1.000092 308.4911 "
         "21.5597  139.1118   5.5   3.2\n")
ISS1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927"
ISS2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537"
SKYMAP = ("     1 Ceres                2460800.5 162.68631  73.73161  80.28698  10.58862 0.0775571  2.7676569  "
          "3.34  0.15\n")
MPCORB = ("00001    3.34  0.15 K205V 162.68631   73.73161   80.28698   10.58862  0.0775571  0.21406009   "
          "2.7676569  0 MPO492748  6751 115 1801-2019 0.60 M-v 30h Williams   0000 (1) Ceres                   "
          "20190915\n")
MPCORB_HEADER = (
    "MINOR PLANET CENTER ORBIT DATABASE (MPCORB)\n\n"
    "This file contains published orbital elements for all numbered and unnumbered\n"
    "multi-opposition minor planets.\n\n"
    "Des'n     H     G   Epoch     M        Peri.      Node       Incl.       e            n           a        "
    "Reference #Obs #Opp    Arc    rms  Perts   Computer\n" + "-" * 190 + "\n")


def with_checksum(line):
    total = sum(int(c) if c.isdigit() else 1 if c == "-" else 0 for c in line[:68])
    return line[:68] + str(total % 10)


def element_sets(size):
    """Distinct sets with right checksums, numbered from 10000, at most one pass to 99999."""
    sets = []
    for number in range(10000, min(100000, 10000 + size // 140 + 1)):
        digits = str(number)
        sets.append(with_checksum(ISS1[:2] + digits + ISS1[7:]) + "\n" +
                    with_checksum(ISS2[:2] + digits + ISS2[7:]) + "\n")
    return "".join(sets)


def write(kind, out, size):
    header, block = {"comet": ("", COMET * 1000), "tle": ("", None), "skymap": ("", SKYMAP * 1000),
                     "mpcorb": (MPCORB_HEADER, MPCORB * 1000)}[kind]
    block = (block or element_sets(size)).encode()
    record = block.index(b"\n") + 1
    if kind == "tle":
        record *= 2
    with open(out, "wb") as f:
        f.write(header.encode())
        written = len(header)
        while written < size:
            # Whole records only, and no more of them than it takes to reach the size.
            piece = block[:-(-(size - written) // record) * record]
            f.write(piece)
            written += len(piece)


if __name__ == "__main__":
    write(sys.argv[1], sys.argv[2], int(sys.argv[3]))
