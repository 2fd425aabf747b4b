#!/usr/bin/env python3
"""Turns .reg files (regedit's "Windows Registry Editor Version 5.00") into NSIS lines that write
each value only when the user has none of that name, so the installer's defaults come from the same
file as orbitrove-reg's `import /keep`.

    reg_to_nsis.py OUT.nsh FILE.reg...

Each value becomes lines that put its key, name and data into $R1, $R2 and $R5 and call
DefaultString, DefaultExpandString or DefaultDWORD, which packaging/windows/defaults.nsh defines
(the text goes into plain strings, never a macro's parameters, which makensis would expand again). Only HKEY_CURRENT_USER values of the types the
per-user installer can write are accepted; anything else stops the build, naming the file and line.
"""
import re
import sys

HEADER = "Windows Registry Editor Version 5.00"
ROOT = "HKEY_CURRENT_USER\\"
STRING_ESCAPES = {"\\": "\\", '"': '"', "n": "\n", "r": "\r"}


class RegError(Exception):
    pass


def read_text(data):
    """UTF-16LE with a byte-order mark (as regedit writes) or UTF-8."""
    if data.startswith(b"\xff\xfe"):
        return data[2:].decode("utf-16-le")
    return data.decode("utf-8-sig")


def unquote(text, line):
    """The string between the quotes at the start of text, and the rest after the closing quote."""
    if not text.startswith('"'):
        raise RegError(f"line {line}: a quoted string expected")
    out, i = [], 1
    while i < len(text):
        c = text[i]
        if c == '"':
            return "".join(out), text[i + 1:]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in STRING_ESCAPES:
                raise RegError(f"line {line}: unknown escape in a string")
            out.append(STRING_ESCAPES[text[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1
    raise RegError(f"line {line}: string without its closing quote")


def parse_data(data, line):
    """(kind, value) of what follows '=' on a value line."""
    if data.startswith('"'):
        value, rest = unquote(data, line)
        if rest.strip():
            raise RegError(f"line {line}: text after the string")
        return "String", value
    match = re.fullmatch(r"dword:([0-9a-fA-F]{8})", data.strip())
    if match:
        return "DWORD", "0x" + match.group(1).lower()
    match = re.fullmatch(r"hex\(2\):((?:[0-9a-fA-F]{2},?)*)", data.strip())
    if match:
        raw = bytes.fromhex(match.group(1).replace(",", ""))
        try:
            return "ExpandString", raw.decode("utf-16-le").rstrip("\0")
        except UnicodeDecodeError:
            raise RegError(f"line {line}: hex(2) data that is not UTF-16LE text") from None
    raise RegError(f"line {line}: only strings, dword and hex(2) values can be installed as defaults")


def logical_lines(text):
    """(line number, line) with hex continuation lines joined."""
    pending, start = "", 0
    for number, raw in enumerate(text.splitlines(), 1):
        piece = raw.strip() if pending else raw.rstrip()
        if not pending:
            start = number
        if piece.endswith("\\") and not piece.startswith("[") and "=hex" in pending + piece:
            pending += piece[:-1]
            continue
        yield start, pending + piece
        pending = ""
    if pending:
        yield start, pending


def parse_reg(text):
    """[(key below HKCU, name, kind, value)] in file order."""
    lines = logical_lines(text)
    first = next(lines, (1, ""))
    if first[1].strip() != HEADER:
        raise RegError(f'line 1: "{HEADER}" expected')
    key, values = None, []
    for number, line in lines:
        if not line.strip() or line.lstrip().startswith(";"):
            continue
        if line.startswith("["):
            if not line.endswith("]") or line.startswith("[-"):
                raise RegError(f"line {number}: only keys to create can be installed")
            if not line[1:-1].upper().startswith(ROOT):
                raise RegError(f"line {number}: only HKEY_CURRENT_USER keys can be installed per user")
            key = line[1 + len(ROOT):-1]
            continue
        if key is None:
            raise RegError(f"line {number}: a value before any key")
        if line.startswith("@="):
            # NSIS cannot tell a key's unnamed value from the end of its values when it looks.
            raise RegError(f"line {number}: a key's default value (@) cannot be installed")
        name, rest = unquote(line, number)
        if not rest.startswith("="):
            raise RegError(f"line {number}: '=' expected after the value's name")
        data = rest[1:]
        if data.strip() == "-":
            raise RegError(f"line {number}: deleting a value cannot be a default")
        values.append((key, name, *parse_data(data, number)))
    return values


NSIS_ESCAPES = {"$": "$$", '"': '$\\"', "\t": "$\\t", "\n": "$\\n", "\r": "$\\r"}
# makensis's strings hold at most 1024 characters; a longer one would be cut without a word.
MAX_NSIS_TEXT = 1000


def nsis_quote(text):
    """text as an NSIS double-quoted string that the compiler hands over unchanged."""
    if len(text) > MAX_NSIS_TEXT:
        raise RegError(f"a text of {len(text)} characters is longer than the installer can hold")
    for c in text:
        if ord(c) < 0x20 and c not in "\t\n\r":
            raise RegError(f"a control character (U+{ord(c):04X}) cannot be installed")
    out = []
    for i, c in enumerate(text):
        after_dollar = i > 0 and text[i - 1] == "$"
        # makensis expands ${...} and reads $\x escapes before it turns $$ into $, so a brace or a
        # backslash after a dollar goes in as a character define, which nothing reads again.
        if after_dollar and c in "{\\":
            out.append("${U+7B}" if c == "{" else "${U+5C}")
        else:
            out.append(NSIS_ESCAPES.get(c, c))
    text = "".join(out)
    return f'"{text}"'


def nsis_lines(values):
    lines = []
    for key, name, kind, value in values:
        try:
            lines += [f"StrCpy $R1 {nsis_quote(key)}", f"StrCpy $R2 {nsis_quote(name)}",
                      f"StrCpy $R5 {nsis_quote(value)}", f"Call Default{kind}"]
        except RegError as error:
            raise RegError(f"HKEY_CURRENT_USER\\{key}\\{name}: {error}") from None
    return lines


def main(argv):
    if len(argv) < 3:
        print("usage: reg_to_nsis.py OUT.nsh FILE.reg...", file=sys.stderr)
        return 2
    lines = ["; Generated by scripts/reg_to_nsis.py from " + ", ".join(argv[2:]) + "; do not edit."]
    for path in argv[2:]:
        try:
            with open(path, "rb") as f:
                lines += nsis_lines(parse_reg(read_text(f.read())))
        except (OSError, UnicodeDecodeError, RegError) as error:
            print(f"reg_to_nsis: {path}: {error}", file=sys.stderr)
            return 1
    with open(argv[1], "w", encoding="utf-8-sig", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
