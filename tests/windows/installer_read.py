#!/usr/bin/env python3
"""What tests/windows/installer_check.sh reads from a Wine prefix after an install.

    installer_read.py shortcut FILE.lnk
        prints the shortcut's target and its arguments, one per line
    installer_read.py defaults EXPORT.reg KEY\\NAME=KEPT REG...
        checks that EXPORT.reg (reg export of HKCU\\Software\\Vantrell\\Orbitrove) holds every value
        of the REG files with their data, except KEY\\NAME, which must still be the string KEPT;
        prints each difference and exits 1 when there is one
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import reg_to_nsis  # noqa: E402

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS = (
    0x1, 0x2, 0x4, 0x8, 0x10, 0x20)
IS_UNICODE = 0x80


def shortcut(data):
    """(target, arguments) of a shell link; the target from its LinkInfo's local path."""
    flags = struct.unpack_from("<I", data, 20)[0]
    at = 76
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header, _, _, path_at = struct.unpack_from("<5I", data, at)
        end = data.index(b"\0", at + path_at)
        target = data[at + path_at:end].decode("mbcs" if os.name == "nt" else "latin-1")
        if header >= 0x24:
            unicode_at = struct.unpack_from("<I", data, at + 28)[0]
            target = read_utf16z(data, at + unicode_at)
        at += size
    strings = []
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS):
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if flags & IS_UNICODE else 1
            raw = data[at + 2:at + 2 + count * width]
            strings.append((flag, raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")))
            at += 2 + count * width
    arguments = dict(strings).get(HAS_ARGUMENTS, "")
    return target, arguments


def read_utf16z(data, at):
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def compare_defaults(exported, kept, defaults):
    """The differences between the installed values and the defaults, as lines."""
    have = {(key.lower(), name.lower()): (kind, value) for key, name, kind, value in exported}
    kept_place, kept_value = kept.split("=", 1)
    kept_key, kept_name = kept_place.rsplit("\\", 1)
    problems = []
    for key, name, kind, value in defaults:
        want = (kind, value)
        if (key.lower(), name.lower()) == (kept_key.lower(), kept_name.lower()):
            want = ("String", kept_value)
        got = have.get((key.lower(), name.lower()))
        if got != want:
            problems.append(f"HKCU\\{key}\\{name}: {got!r} installed, {want!r} expected")
    return problems


def main(argv):
    if len(argv) == 3 and argv[1] == "shortcut":
        with open(argv[2], "rb") as f:
            print("\n".join(shortcut(f.read())))
        return 0
    if len(argv) >= 5 and argv[1] == "defaults":
        def values(path):
            with open(path, "rb") as f:
                return reg_to_nsis.parse_reg(reg_to_nsis.read_text(f.read()))
        defaults = [v for path in argv[4:] for v in values(path)]
        problems = compare_defaults(values(argv[2]), argv[3], defaults)
        print("\n".join(problems))
        return 1 if problems else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
