"""scripts/reg_to_nsis.py: what it accepts from a .reg file and how it quotes for makensis. That
the quoted text arrives unchanged in the registry is shown by installer_check.sh."""
import contextlib
import io
import os
import tempfile
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import reg_to_nsis  # noqa: E402

HEADER = "Windows Registry Editor Version 5.00\n\n"
KEY = "[HKEY_CURRENT_USER\\Software\\Vantrell\\Orbitrove\\FC]\n"


class ParseTest(unittest.TestCase):
    def test_values_of_each_type(self):
        text = HEADER + "[hkey_current_user\\Software\\A]\n" + (
            '"s"="a\\\\b \\"q\\""\n'
            '"d"=dword:00FF0000\n'
            '"e"=hex(2):25,00,41,00,\\\n'
            '  25,00,00,00\n'
            "; a comment\n")
        self.assertEqual(reg_to_nsis.parse_reg(text), [
            ("Software\\A", "s", "String", 'a\\b "q"'),
            ("Software\\A", "d", "DWORD", "0x00ff0000"),
            ("Software\\A", "e", "ExpandString", "%A%"),
        ])

    def test_utf16_file_as_regedit_writes_it(self):
        data = b"\xff\xfe" + (HEADER + KEY + '"tc"="Å"\r\n').encode("utf-16-le")
        self.assertEqual(reg_to_nsis.parse_reg(reg_to_nsis.read_text(data)),
                         [("Software\\Vantrell\\Orbitrove\\FC", "tc", "String", "Å")])

    def test_refused_lines_name_their_line(self):
        cases = [
            ("no header", KEY, "line 1:"),
            ("key deleted", HEADER + "[-HKEY_CURRENT_USER\\Software\\A]\n", "line 3:"),
            ("machine key", HEADER + "[HKEY_LOCAL_MACHINE\\Software\\A]\n", "line 3:"),
            ("value before a key", HEADER + '"a"="b"\n', "line 3:"),
            ("unnamed value", HEADER + KEY + '@="x"\n', "line 4:"),
            ("value deleted", HEADER + KEY + '"a"=-\n', "line 4:"),
            ("binary value", HEADER + KEY + '"a"=hex:01,02\n', "line 4:"),
            ("short dword", HEADER + KEY + '"a"=dword:ff\n', "line 4:"),
            ("unknown escape", HEADER + KEY + '"a"="\\t"\n', "line 4:"),
            ("unclosed string", HEADER + KEY + '"a"="b\n', "line 4:"),
            ("text after the string", HEADER + KEY + '"a"="b" c\n', "line 4:"),
            ("no equals sign", HEADER + KEY + '"a" "b"\n', "line 4:"),
        ]
        for what, text, where in cases:
            with self.subTest(what):
                with self.assertRaises(reg_to_nsis.RegError) as caught:
                    reg_to_nsis.parse_reg(text)
                self.assertTrue(str(caught.exception).startswith(where), str(caught.exception))


class QuoteTest(unittest.TestCase):
    def test_text_that_makensis_would_otherwise_change(self):
        cases = [
            ("plain", "http://x/y?a=1&b=2", '"http://x/y?a=1&b=2"'),
            ("variable", "$INSTDIR", '"$$INSTDIR"'),
            ("define", "${PRODUCT}", '"$$${U+7B}PRODUCT}"'),
            ("escape lookalike", "$\\n", '"$$${U+5C}n"'),
            ("dollar before a quote", '$"', '"$$$\\""'),
            ("quote", 'a"b', '"a$\\"b"'),
            ("trailing backslash", "C:\\Data\\", '"C:\\Data\\"'),
            ("line ends", "a\r\nb\tc", '"a$\\r$\\nb$\\tc"'),
        ]
        for what, text, quoted in cases:
            with self.subTest(what):
                self.assertEqual(reg_to_nsis.nsis_quote(text), quoted)

    def test_text_the_installer_cannot_carry(self):
        for what, text in [("control character", "a\x01b"), ("too long", "x" * 1001)]:
            with self.subTest(what):
                self.assertRaises(reg_to_nsis.RegError, reg_to_nsis.nsis_quote, text)


class MainTest(unittest.TestCase):
    def test_a_bad_file_writes_nothing_and_names_itself(self):
        with tempfile.TemporaryDirectory() as d:
            bad = os.path.join(d, "bad.reg")
            with open(bad, "w") as f:
                f.write(HEADER + KEY + '"a"=hex:01\n')
            out = os.path.join(d, "out.nsh")
            with contextlib.redirect_stderr(io.StringIO()) as said:
                self.assertEqual(reg_to_nsis.main(["reg_to_nsis.py", out, bad]), 1)
            self.assertIn("bad.reg: line 4:", said.getvalue())
            self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
