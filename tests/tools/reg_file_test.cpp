// The .reg format, the text encodings and the value forms of orbitrove-reg, without a store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RegFile.h"
#include "RegText.h"
#include "RegValues.h"

namespace orbitrove::regtool {
namespace reg_file_test {

using namespace std::string_literals;

using settings::NamedValue;
using settings::RootKey;
using settings::Value;
using settings::ValueType;

// Keeps the bytes exactly as given, so a test can build data whose length does not fit its type,
// such as a three-byte dword.
Value Bytes_(ValueType type, std::vector<std::uint8_t> data) { return {type, std::move(data)}; }
// Stored strings are UTF-8 bytes, while the hex forms in a .reg file spell UTF-16LE. No terminator
// is added here: callers write each NUL themselves and use the s suffix, because a plain literal
// would be cut at its first NUL when it becomes a std::string.
Value Text(ValueType type, const std::string& text) {
    Value value{type, {text.begin(), text.end()}};
    return value;
}
// Adds the one NUL that a normal REG_SZ ends with, so Sz("x") holds the two bytes 'x' and 0.
// Sz("") still holds one byte, which makes it a different value from a REG_SZ with no data at all.
Value Sz(const std::string& text) { return Text(ValueType::String, text + std::string(1, '\0')); }

const std::string kHeader = "Windows Registry Editor Version 5.00\n";

// Every value form regedit writes, plus the looser spellings it reads (blanks, comments, short dword).
const std::string kEveryForm = kHeader +
                               "\n"
                               "; provisioning\n"
                               "[HKEY_CURRENT_USER\\Software\\Vantrell\\Test]\n"
                               "@=\"default\"\n"
                               "\"Quote\"=\"say \\\"hi\\\" in c:\\\\dir\\nnext\\rline\"\n"
                               "\"Grüße\"=\"日本\"\n"
                               "\"Dword\"=dword:00ff0010\n"
                               "\"Short\"=dword:1\n"
                               "\"Bin\"=hex:00,FF,\\\n"
                               "; a comment inside continued data\n"
                               "  10 ; tail comment\n"
                               "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\n"
                               "\"Multi\"=hex(7):61,00,00,00,e9,00,00,00,00,00\n"
                               "\"Qword\"=hex(b):01,00,00,00,00,00,00,80\n"
                               "\"None\"=hex(0):\n"
                               "\"Odd\"=hex(20):01\n"
                               "\"Gone\"=-\n"
                               "  \"Spaced\" = \"x\"   ; comment\n"
                               "\n"
                               "[-HKLM\\Software\\Old]\n"
                               "[hkcu\\Software\\Empty\\]\n";

// One parsed entry as the tests spell it out. The path leaves out the root, and the name is empty
// both for key entries and for a key's default value, so only the kind tells those apart. The line
// counts from 1 and is where the entry starts, even if its data continues below.
struct Expected {
    RegEntry::Kind kind;
    RootKey root;
    std::string path;
    std::string name;
    Value value;
    int line;
};

// The size check is an ASSERT because the loop indexes both vectors by the same i. A failed ASSERT
// returns from this function only, which is also why it must return void; the calling test carries
// on.
void ExpectEntries(const std::vector<RegEntry>& entries, const std::vector<Expected>& expected) {
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i) + " '" + expected[i].name + "'");
        EXPECT_EQ(entries[i].kind, expected[i].kind);
        EXPECT_EQ(entries[i].key.root, expected[i].root);
        EXPECT_EQ(entries[i].key.path, expected[i].path);
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].value, expected[i].value);
        EXPECT_EQ(entries[i].line, expected[i].line);
    }
}

std::vector<Expected> EveryFormEntries() {
    using K = RegEntry::Kind;
    const auto cu = RootKey::CurrentUser;
    const std::string key = "Software\\Vantrell\\Test";
    // A dword is written as a number and stored low byte first, so 00ff0010 becomes 10 00 ff 00,
    // whereas hex data for binary and qword values is kept in the order written. The text types
    // are converted from UTF-16LE: in "Multi" the pair e9,00 becomes the two UTF-8 bytes of é.
    // Deletions and key entries carry a default Value.
    return {
        {K::CreateKey, cu, key, "", {}, 4},
        {K::SetValue, cu, key, "", Sz("default"), 5},
        {K::SetValue, cu, key, "Quote", Sz("say \"hi\" in c:\\dir\nnext\rline"), 6},
        {K::SetValue, cu, key, "Grüße", Sz("日本"), 7},
        {K::SetValue, cu, key, "Dword", Bytes_(ValueType::Dword, {0x10, 0x00, 0xff, 0x00}), 8},
        {K::SetValue, cu, key, "Short", Bytes_(ValueType::Dword, {1, 0, 0, 0}), 9},
        {K::SetValue, cu, key, "Bin", Bytes_(ValueType::Binary, {0x00, 0xff, 0x10}), 10},
        {K::SetValue, cu, key, "Expand", Text(ValueType::ExpandString, "%A%\0"s), 13},
        {K::SetValue, cu, key, "Multi", Text(ValueType::MultiString, "a\0é\0\0"s), 14},
        {K::SetValue, cu, key, "Qword", Bytes_(ValueType::Qword, {1, 0, 0, 0, 0, 0, 0, 0x80}), 15},
        {K::SetValue, cu, key, "None", Bytes_(ValueType::None, {}), 16},
        {K::SetValue, cu, key, "Odd", Bytes_(static_cast<ValueType>(0x20), {1}), 17},
        {K::DeleteValue, cu, key, "Gone", {}, 18},
        {K::SetValue, cu, key, "Spaced", Sz("x"), 19},
        {K::DeleteKey, RootKey::LocalMachine, "Software\\Old", "", {}, 21},
        {K::CreateKey, cu, "Software\\Empty", "", {}, 22},
    };
}

TEST(RegFileParse, ReadsEveryValueForm) { ExpectEntries(ParseRegText(kEveryForm), EveryFormEntries()); }

// The same text in four encodings must give identical entries, line numbers included. A CR that
// was counted as a line end of its own, or left at the end of a value, would show up here.
TEST(RegFileParse, ReadsUtf16AndUtf8FilesWithEitherLineEnd) {
    std::string crlf;
    for (char c : kEveryForm)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Bytes utf16 = EncodeRegFileText(kEveryForm);  // BOM and CRLF, as reg.exe writes
    ASSERT_EQ(utf16[0], 0xFF);
    ASSERT_EQ(utf16[1], 0xFE);
    const std::vector<std::pair<std::string, Bytes>> files{
        {"UTF-16LE with BOM, CRLF", utf16},
        {"UTF-8 without BOM, LF", Bytes(kEveryForm.begin(), kEveryForm.end())},
        {"UTF-8 without BOM, CRLF", Bytes(crlf.begin(), crlf.end())},
        {"UTF-8 with BOM, CRLF", [&] {
             Bytes bytes{0xEF, 0xBB, 0xBF};
             bytes.insert(bytes.end(), crlf.begin(), crlf.end());
             return bytes;
         }()},
    };
    // A mismatch in one encoding does not hide the others, because ExpectEntries returns only from
    // itself and the loop goes on.
    for (const auto& [label, bytes] : files) {
        SCOPED_TRACE(label);
        ExpectEntries(ParseRegFile(bytes), EveryFormEntries());
    }
}

TEST(RegFileParse, RejectsUndecodableFiles) {
    // A big-endian byte order mark is recognised as an error; the bytes are not swapped and read.
    EXPECT_THROW(ParseRegFile({0xFE, 0xFF, 0, 'W'}), EncodingError);                  // UTF-16BE
    EXPECT_THROW(ParseRegFile({0xFF, 0xFE, 'W', 0, 'i'}), EncodingError);             // odd UTF-16 length
    // The unit after the mark is 0xD800, a high surrogate, and 'W' cannot complete the pair.
    EXPECT_THROW(ParseRegFile({0xFF, 0xFE, 0x00, 0xD8, 'W', 0}), EncodingError);      // unpaired surrogate
    // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte.
    EXPECT_THROW(ParseRegFile({'W', 'i', 0xC3, 0x28, '\n'}), EncodingError);          // bad UTF-8
}

TEST(RegFileParse, ReportsTheFirstMalformedLine) {
    const std::string key = "[HKEY_CURRENT_USER\\Software\\T]\n";
    struct Case {
        std::string text;
        int line;
        std::string fragment;
    };
    const std::vector<Case> cases{
        {"", 1, "first line"},
        {"REGEDIT4\n" + key, 1, "REGEDIT4"},
        {kHeader + "\"x\"=\"y\"\n", 2, "before the first [KEY]"},
        {kHeader + "[HKEY_CLASSES_ROOT\\Software]\n", 2, "unknown root key \"HKEY_CLASSES_ROOT\""},
        {kHeader + "[HKCU\\a\\\\b]\n", 2, "empty component"},
        {kHeader + "[HKCU\\Software\n", 2, "']'"},
        {kHeader + "[-HKCU]\n", 2, "root key cannot be deleted"},
        {kHeader + "[-HKCU\\a]\n\"x\"=\"y\"\n", 3, "[-KEY]"},
        {kHeader + key + "\"x\"=\"open\n", 3, "closing"},
        {kHeader + key + "\"x\"=\"a\\tb\"\n", 3, "unknown escape \"\\t\""},
        {kHeader + key + "\"x\"=\"y\" z\n", 3, "unexpected text"},
        {kHeader + key + "\"x\" \"y\"\n", 3, "expected '='"},
        {kHeader + key + "\"x\"=text\n", 3, "expected a quoted string"},
        {kHeader + key + "\"x\"=dword:123456789\n", 3, "dword"},
        {kHeader + key + "\"x\"=dword:\n", 3, "dword"},
        {kHeader + key + "\"x\"=hex(q):01\n", 3, "type number"},
        {kHeader + key + "\"x\"=hex:01,,02\n", 3, "missing"},
        {kHeader + key + "\n\"x\"=hex:01,\\\n  02,\\\n  0g\n", 6, "\"0g\" is not a hex byte"},
        {kHeader + key + "\"x\"=hex:01,\\\n", 3, "past the end"},
        {kHeader + key + "\"x\"=hex:01,\\", 3, "past the end"},
        {kHeader + key + "\"x\"=hex:01,\\\n\n02\n", 4, "empty line"},
        {kHeader + key + "\"x\"=hex(2):41\n", 3, "UTF-16LE"},
        {kHeader + key + "\"x\"=hex(7):00,d8,00,00\n", 3, "unpaired surrogate"},
        {kHeader + key + "junk\n\"y\"=bad\n", 3, "expected a [KEY] line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // Only RegFormatError is caught below. Any other exception leaves the test body, and
            // GoogleTest reports it as a failure and skips the remaining cases.
            ParseRegText(c.text);
            ADD_FAILURE() << "no error";
        } catch (const RegFormatError& error) {
            EXPECT_EQ(error.line(), c.line);
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means the message begins with the line prefix.
            EXPECT_EQ(std::string(error.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos) << error.what();
        }
    }
}

// Values wrap after 255: Counting(300) gives 0 to 255 and then 0 to 43. This makes a lost,
// repeated or swapped byte at a line break visible.
std::vector<std::uint8_t> Counting(std::size_t count) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i));
    return bytes;
}

TEST(RegFileFormat, WritesValuesAsRegeditDoes) {
    struct Case {
        NamedValue value;
        std::string line;
    };
    // Worked widths for the break rule: "longbin"=hex: takes 14 columns and 21 bytes at three
    // columns each take 63, which reaches 77 exactly. A continued line has 2 columns of indent
    // plus 25 bytes, again 77. For "Grüße" the prefix is 12 UTF-16 units, so 21 bytes end at 75
    // and a 22nd is still written, ending at 78. Counting UTF-8 bytes would make the prefix 14 and
    // break one byte too early.
    const std::vector<Case> cases{
        {{"", Sz("def")}, "@=\"def\""},
        {{"Sa\"y", Sz("c:\\dir \"q\"\nx\ry")}, "\"Sa\\\"y\"=\"c:\\\\dir \\\"q\\\"\\nx\\ry\""},
        {{"Grüße", Sz("日本")}, "\"Grüße\"=\"日本\""},
        // REG_SZ bytes that a quoted string cannot give back: embedded NUL, no NUL, empty.
        {{"Emb", Text(ValueType::String, "a\0b\0"s)}, "\"Emb\"=hex(1):61,00,00,00,62,00,00,00"},
        {{"NoNul", Text(ValueType::String, "ab")}, "\"NoNul\"=hex(1):61,00,62,00"},
        {{"Empty", Bytes_(ValueType::String, {})}, "\"Empty\"=hex(1):"},
        {{"Dw", Bytes_(ValueType::Dword, {0x1f, 0, 0, 0})}, "\"Dw\"=dword:0000001f"},
        {{"Dw3", Bytes_(ValueType::Dword, {1, 2, 3})}, "\"Dw3\"=hex(4):01,02,03"},
        {{"Bin", Bytes_(ValueType::Binary, {0x0a, 0xff, 0x10})}, "\"Bin\"=hex:0a,ff,10"},
        {{"Exp", Text(ValueType::ExpandString, "%PATH%;x\0"s)},
         "\"Exp\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,3b,00,78,00,00,00"},
        {{"Multi", Text(ValueType::MultiString, "a\0b\0c\0\0"s)},
         "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,63,00,00,00,00,00"},
        {{"Qw", Bytes_(ValueType::Qword, {0x89, 0x67, 0x45, 0x23, 0x01, 0, 0, 0})},
         "\"Qw\"=hex(b):89,67,45,23,01,00,00,00"},
        {{"Unk", Bytes_(static_cast<ValueType>(0x20), {1, 2})}, "\"Unk\"=hex(20):01,02"},
        // Long data breaks after the comma that reaches column 77, continued lines indent by two.
        {{"longbin", Bytes_(ValueType::Binary, Counting(42))},
         "\"longbin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\n"
         "  15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29"},
        {{"b", Bytes_(ValueType::Binary, Counting(50))},
         "\"b\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\n"
         "  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,\\\n"
         "  30,31"},
        // The column counts UTF-16 units, so a name with non-ASCII letters breaks where regedit's does.
        {{"Grüße", Bytes_(ValueType::Binary, Counting(30))},
         "\"Grüße\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
         "  16,17,18,19,1a,1b,1c,1d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.name);
        // The result has no line end after the value, and breaks inside it are plain LF; CRLF
        // appears only once EncodeRegFileText has run.
        EXPECT_EQ(FormatRegValue(c.value), c.line);
    }
}

TEST(RegFileFormat, WrittenFileReadsBackToTheSameValues) {
    // The CR LF inside "Quote" is written as escapes, so it is not mixed up with the file's own
    // line ends. "Emb" and "Empty" lack the closing NUL and survive only through the hex form, and
    // the long values cross line breaks.
    std::vector<NamedValue> values{
        {"", Sz("def")},
        {"Quote\\\"", Sz("a\\b\"c\r\nd")},
        {"Emb", Text(ValueType::String, "a\0b"s)},
        {"Empty", Bytes_(ValueType::String, {})},
        {"Emoji", Text(ValueType::ExpandString, "🚀 %X%" + std::string(1, '\0'))},
        {"Multi", Text(ValueType::MultiString, "één\0🚀\0\0"s)},
        {"Dw", Bytes_(ValueType::Dword, {1, 2, 3, 4})},
        {"Big", Bytes_(ValueType::DwordBigEndian, {1, 2, 3, 4})},
        {"Long", Bytes_(ValueType::Binary, Counting(300))},
        {"LongText", Sz(std::string(200, 'x'))},
        {"LongMulti", Text(ValueType::MultiString, std::string(100, 'y') + std::string(2, '\0'))},
        {"None", Bytes_(ValueType::None, {})},
    };
    // The second key has no values and still has to appear as a key entry of its own.
    std::vector<ExportedKey> keys{{"HKEY_LOCAL_MACHINE\\Software\\Ü", values}, {"HKEY_CURRENT_USER", {}}};
    std::vector<std::string> lossy;
    Bytes file = EncodeRegFileText(FormatRegText(keys, &lossy));
    EXPECT_TRUE(lossy.empty());

    auto entries = ParseRegFile(file);
    // Each of the two keys adds one CreateKey entry to the values. The first of them stands before
    // the values, hence the i + 1 below.
    ASSERT_EQ(entries.size(), values.size() + 2);
    EXPECT_EQ(entries[0].kind, RegEntry::Kind::CreateKey);
    EXPECT_EQ(entries[0].key.root, RootKey::LocalMachine);
    EXPECT_EQ(entries[0].key.path, "Software\\Ü");
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].name);
        EXPECT_EQ(entries[i + 1].kind, RegEntry::Kind::SetValue);
        EXPECT_EQ(entries[i + 1].name, values[i].name);
        EXPECT_EQ(entries[i + 1].value, values[i].value);
    }
    EXPECT_EQ(entries.back().kind, RegEntry::Kind::CreateKey);
    EXPECT_EQ(entries.back().key.path, "");
}

// The byte 0xff cannot occur in UTF-8. It is written as the replacement character U+FFFD, which is
// fd,ff in little-endian order, and the full key and value name go into the lossy list so the
// caller can tell that data was changed.
TEST(RegFileFormat, FlagsStringBytesThatAreNotUtf8) {
    std::vector<std::string> lossy;
    std::string text = FormatRegText({{"HKEY_CURRENT_USER\\K", {{"bad", Text(ValueType::ExpandString, "a\xff")}}}},
                                     &lossy);
    EXPECT_NE(text.find("\"bad\"=hex(2):61,00,fd,ff"), std::string::npos) << text;
    EXPECT_EQ(lossy, std::vector<std::string>{"HKEY_CURRENT_USER\\K\\bad"});
}

TEST(RegText, ConvertsBetweenUtf8AndUtf16Le) {
    const std::string text = "a\0é日🚀"s;
    // The rocket is U+1F680, beyond 16 bits. Less 0x10000 it is 0xF680, which splits into the
    // surrogates D83D and DE80, stored low byte first as 3d d8 80 de. The NUL after 'a' is
    // converted like any other character and does not end the text.
    const Bytes utf16{'a', 0, 0, 0, 0xe9, 0, 0xe5, 0x65, 0x3d, 0xd8, 0x80, 0xde};
    EXPECT_EQ(Utf8ToUtf16Le(text), utf16);
    EXPECT_EQ(Utf16LeToUtf8(utf16), text);
    EXPECT_EQ(Utf16LeToUtf8({0x3d, 0xd8}), std::nullopt);       // high surrogate alone
    EXPECT_EQ(Utf16LeToUtf8({0x80, 0xde, 'a', 0}), std::nullopt);  // low surrogate first
    EXPECT_EQ(Utf16LeToUtf8({'a'}), std::nullopt);
}

// Root names match in either case and in short or long form, and the path keeps its own spelling.
// One trailing backslash is dropped, but two leave an empty component and are refused.
TEST(RegValues, ParsesKeyNames) {
    EXPECT_EQ(ParseKeyPath("HKCU").path, "");
    EXPECT_EQ(ParseKeyPath("hkey_local_machine\\Software\\").root, RootKey::LocalMachine);
    EXPECT_EQ(ParseKeyPath("hkey_local_machine\\Software\\").path, "Software");
    EXPECT_EQ(ParseKeyPath("HKCU\\A b\\c").path, "A b\\c");
    for (const char* bad : {"HKCR\\Software", "", "Software\\X", "HKCU\\\\X", "HKCU\\a\\\\", "\\HKCU"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseKeyPath(bad), InputError);
    }
    EXPECT_EQ(FullKeyName(RootKey::LocalMachine, "Software\\X"), "HKEY_LOCAL_MACHINE\\Software\\X");
    EXPECT_EQ(FullKeyName(RootKey::CurrentUser, ""), "HKEY_CURRENT_USER");
}

TEST(RegValues, TurnsAddDataIntoStoredValues) {
    struct Case {
        std::string type;
        // Without a value, no data was given at all, which is not the same as an empty string: a
        // dword refuses it, while REG_SZ and REG_BINARY take it as empty.
        std::optional<std::string> data;
        Value value;
    };
    // In REG_MULTI_SZ data the two characters \0 separate strings, so a\0bc is stored as a, NUL,
    // bc, NUL, NUL. A separator at the end adds no further string, and empty data is stored as the
    // single list-ending NUL. An odd count of binary digits is filled with a zero in front, so abc
    // becomes 0a bc.
    const std::vector<Case> cases{
        {"REG_SZ", "hello", Sz("hello")},
        {"reg_sz", std::nullopt, Sz("")},
        {"REG_EXPAND_SZ", "%TEMP%", Text(ValueType::ExpandString, "%TEMP%\0"s)},
        {"REG_NONE", "ab", Text(ValueType::None, "ab\0"s)},
        {"REG_MULTI_SZ", "a\\0bc", Text(ValueType::MultiString, "a\0bc\0\0"s)},
        {"REG_MULTI_SZ", "a\\0", Text(ValueType::MultiString, "a\0\0"s)},
        {"REG_MULTI_SZ", "", Text(ValueType::MultiString, std::string(1, '\0'))},
        {"REG_DWORD", "255", Bytes_(ValueType::Dword, {0xff, 0, 0, 0})},
        {"REG_DWORD", "0XFFFFFFFF", Bytes_(ValueType::Dword, {0xff, 0xff, 0xff, 0xff})},
        {"REG_DWORD_LITTLE_ENDIAN", "0x10", Bytes_(ValueType::Dword, {0x10, 0, 0, 0})},
        {"REG_DWORD_BIG_ENDIAN", "0x01020304", Bytes_(ValueType::DwordBigEndian, {1, 2, 3, 4})},
        {"REG_QWORD", "0x123456789", Bytes_(ValueType::Qword, {0x89, 0x67, 0x45, 0x23, 0x01, 0, 0, 0})},
        {"REG_QWORD", "18446744073709551615", Bytes_(ValueType::Qword, std::vector<std::uint8_t>(8, 0xff))},
        {"REG_BINARY", "0aFF10", Bytes_(ValueType::Binary, {0x0a, 0xff, 0x10})},
        {"REG_BINARY", "abc", Bytes_(ValueType::Binary, {0x0a, 0xbc})},
        {"REG_BINARY", std::nullopt, Bytes_(ValueType::Binary, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + c.data.value_or("(none)"));
        auto type = ParseTypeName(c.type);
        ASSERT_TRUE(type);
        EXPECT_EQ(ParseAddData(*type, c.data), c.value);
    }
    // The two large numbers are 2^32 and 2^64, each one more than its type can hold. An empty
    // string in the middle of a multi-string is refused, since its NUL would read as the end of
    // the list.
    const std::vector<std::pair<std::string, std::optional<std::string>>> bad{
        {"REG_DWORD", std::nullopt}, {"REG_DWORD", "-1"},         {"REG_DWORD", "4294967296"},
        {"REG_DWORD", "12x"},        {"REG_DWORD", "0x"},         {"REG_QWORD", "18446744073709551616"},
        {"REG_BINARY", "zz"},        {"REG_MULTI_SZ", "a\\0\\0b"},
    };
    for (const auto& [type, data] : bad) {
        SCOPED_TRACE(type + " " + data.value_or("(none)"));
        // The type is dereferenced without a check, so each row above must use a name that
        // ParseTypeName accepts.
        EXPECT_THROW(ParseAddData(*ParseTypeName(type), data), InputError);
    }
    EXPECT_EQ(ParseTypeName("REG_LINK"), std::nullopt);
    EXPECT_EQ(ParseTypeName("REG_FOO"), std::nullopt);
}

TEST(RegValues, FormatsQueryData) {
    // Strings are shown up to their first NUL, and multi-strings are joined with the characters
    // \0. Integers lose their leading zeros, but zero still prints one digit. A dword that is not
    // four bytes long falls back to plain hex digits in stored order, as binary does.
    const std::vector<std::pair<Value, std::string>> cases{
        {Sz("hello"), "hello"},
        {Text(ValueType::String, "a\0b\0"s), "a"},
        {Bytes_(ValueType::String, {}), ""},
        {Text(ValueType::ExpandString, "%X%\0"s), "%X%"},
        {Text(ValueType::MultiString, "a\0b\0c\0\0"s), "a\\0b\\0c"},
        {Text(ValueType::MultiString, std::string(1, '\0')), ""},
        {Bytes_(ValueType::Dword, {0x1f, 0, 0, 0}), "0x1f"},
        {Bytes_(ValueType::Dword, {0, 0, 0, 0}), "0x0"},
        {Bytes_(ValueType::Dword, {1, 2, 3}), "010203"},
        {Bytes_(ValueType::DwordBigEndian, {0, 0, 1, 0}), "0x100"},
        {Bytes_(ValueType::Qword, {0x89, 0x67, 0x45, 0x23, 0x01, 0, 0, 0}), "0x123456789"},
        {Bytes_(ValueType::Binary, {0x0a, 0xff, 0x10}), "0AFF10"},
        {Text(ValueType::None, "a\0"s), "6100"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatQueryData(value), text);
    EXPECT_EQ(TypeName(static_cast<ValueType>(0x20)), "REG_UNKNOWN");
}

}  // namespace reg_file_test
}  // namespace orbitrove::regtool
