// Two-line element sets as CelesTrak and Space-Track publish them, with or without a name
// line before each set (the three-line form).
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "validate/Fields.h"
#include "validate/LineChecker.h"

namespace orbitrove::validate {
namespace {

constexpr std::size_t kTleLength = 69;
// The name field is 24 characters; Space-Track's three-line form puts "0 " before it and some
// publishers write longer names, but none runs past the width of an element line.
constexpr std::size_t kLongestName = 69;

// Columns 3-7: five digits, or the Alpha-5 form whose first character is a letter (I and O
// are left out, being read as digits) standing for 10..33 ten-thousands. Old files pad small
// numbers with spaces.
bool IsCatalogueNumber(std::string_view field) {
    if (field.size() != 5)
        return false;
    const char first = field[0];
    const bool alpha5 = first >= 'A' && first <= 'Z' && first != 'I' && first != 'O';
    std::size_t i = alpha5 ? 1 : 0;
    if (!alpha5)
        while (i < field.size() - 1 && field[i] == ' ')
            ++i;
    return AllDigits(field.substr(i));
}

// A control byte (tab aside) or DEL: no text catalogue holds one.
bool IsControl(unsigned char byte) { return (byte < 0x20 && byte != '\t') || byte == 0x7f; }


// A name line's bytes eight at a time (a catalogue has millions of lines, and a byte loop is
// what the compiler makes of the plainer form at -O2). Each test marks the high bit of every
// byte it holds for, exactly.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHigh = 0x8080808080808080ull;
constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;

std::uint64_t Load(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}
std::uint64_t ZeroBytes(std::uint64_t word) { return ~(((word & kLow7) + kLow7) | word) & kHigh; }
std::uint64_t EqualBytes(std::uint64_t word, unsigned char value) { return ZeroBytes(word ^ (kOnes * value)); }
std::uint64_t BelowSpace(std::uint64_t word) { return ~(((word & kLow7) + kOnes * 0x60) | word) & kHigh; }

// Columns 1-68 sixteen bytes at a time in the compiler's portable vector type (SSE2 on x86-64,
// NEON on ARM): the sum runs on every line of a catalogue of millions, and at 8 bytes a word it
// cost more than the transfer's decryption.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

Bytes16 Load16(const char* at) {
    Bytes16 bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

struct LineSum {
    int checksum;  // the modulo-10 checksum of columns 1-68
    bool control;  // a control byte among them
};

// Per byte: the digit's value, 1 for a minus sign, else 0 (at most 9, so five blocks summed per
// byte stay below 256); and all bits set for a control byte or DEL.
void Count(Bytes16 bytes, Bytes16 keep, Bytes16& sums, Bytes16& control) {
    const Bytes16 digit = bytes - '0';  // wraps below '0', so one compare tells a digit
    const Bytes16 isDigit = reinterpret_cast<Bytes16>(digit < 10);
    const Bytes16 isMinus = reinterpret_cast<Bytes16>(bytes == '-');
    sums += ((digit & isDigit) | (isMinus & 1)) & keep;
    control |= reinterpret_cast<Bytes16>((bytes < 0x20) | (bytes == 0x7f)) & keep;
}

// The sixteen byte sums added up: pairs into 16-bit lanes, then the four lanes of each half.
unsigned AddUp(Bytes16 sums) {
    std::uint64_t halves[2];
    std::memcpy(halves, &sums, sizeof halves);
    unsigned total = 0;
    for (std::uint64_t half : halves) {
        half = (half & 0x00ff00ff00ff00ffull) + ((half >> 8) & 0x00ff00ff00ff00ffull);
        total += static_cast<unsigned>((half * 0x0001000100010001ull) >> 48);
    }
    return total;
}

// Columns 1-64 as four blocks, then columns 65-68 from a fifth block that ends at column 69.
LineSum Checksum(std::string_view line) {
    Bytes16 sums{}, control{};
    const Bytes16 all = ~Bytes16{};
    for (std::size_t i = 0; i < 64; i += 16)
        Count(Load16(line.data() + i), all, sums, control);
    // Bytes 53..68 loaded: only 64..67 are new, and column 69 is the checksum itself.
    const Bytes16 lastFour = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0};
    Count(Load16(line.data() + 53), lastFour, sums, control);
    std::uint64_t anyControl[2];
    std::memcpy(anyControl, &control, sizeof anyControl);
    return {static_cast<int>(AddUp(sums) % 10), (anyControl[0] | anyControl[1]) != 0};
}

// Whether the text may hold a control byte (a tab counts here), a '<' or DEL; a hit is looked
// at byte by byte.
bool MayHoldOddBytes(std::string_view text) {
    std::uint64_t found = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        const std::uint64_t word = Load(text.data() + i);
        found |= BelowSpace(word) | EqualBytes(word, '<') | EqualBytes(word, 0x7f);
    }
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        found |= (byte < 0x20) | (byte == '<') | (byte == 0x7f);
    }
    return found != 0;
}

std::string HexByte(unsigned char byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

// Empty when a name line could be one, else why the whole file is no catalogue: binary data
// or markup in any name line, not only the first, since a page can follow a sound set.
std::string NameRefusal(std::string_view name) {
    if (!MayHoldOddBytes(name))
        return {};
    for (const char c : name)
        if (IsControl(static_cast<unsigned char>(c)))
            return "binary data (byte " + HexByte(static_cast<unsigned char>(c)) +
                   ") where a satellite name belongs, not a text catalogue";
    const std::size_t open = name.find('<');
    if (open != std::string_view::npos && name.find('>', open) != std::string_view::npos)
        return "HTML or XML markup where a satellite name belongs, not a catalogue";
    return {};
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Empty when the line is a sound line 1 or 2 (which), else what is wrong. The sound case
// builds no text.
std::string CheckLine(std::string_view line, char which) {
    const auto label = [which] { return std::string("line ") + which + " of the set"; };
    if (line.size() != kTleLength)
        return label() + " is " + std::to_string(line.size()) + " characters long, not 69";
    if (!IsCatalogueNumber(line.substr(2, 5)))
        return label() + " has no catalogue number in columns 3-7: " + Quoted(line.substr(2, 5));
    if (!IsDigit(line[68]))
        return label() + " has no checksum digit in column 69";
    const auto [expected, control] = Checksum(line);
    if (control)
        return label() + " holds a control byte, not text";
    if (line[68] - '0' != expected)
        return label() + " fails its checksum: column 69 says " + std::string(1, line[68]) + ", the line sums to " +
               std::to_string(expected);
    return {};
}

class TleChecker : public LineChecker {
public:
    void line(std::string_view text, std::uint64_t number) override {
        text = TrimRight(text);
        if (text.empty())
            return;
        if (line1_) {
            if (text.substr(0, 2) == "2 ") {
                settlePair(text, number);
                return;
            }
            reject(line1At_, "line 1 of an element set without its line 2");
            line1_ = false;
            name_ = false;
        }
        if (text.substr(0, 2) == "1 ") {
            line1Text_ = text;  // kept only when the piece ends before its line 2 (linesExpire)
            line1At_ = number;
            line1_ = true;
            return;
        }
        if (text.substr(0, 2) == "2 ") {
            dropName();
            reject(number, "line 2 of an element set without its line 1");
            return;
        }
        dropName();
        nameLine(text, number);
    }

    void linesExpire() override {
        if (line1_ && line1Text_.data() != line1Kept_.data()) {
            line1Kept_.assign(line1Text_);
            line1Text_ = line1Kept_;
        }
    }

    void end() override {
        if (line1_)
            reject(line1At_, "line 1 of an element set without its line 2");
        else
            dropName();
        line1_ = false;
        name_ = false;
    }

private:
    void settlePair(std::string_view line2, std::uint64_t number) {
        line1_ = false;
        name_ = false;
        const std::string_view line1 = line1Text_;
        if (std::string why = CheckLine(line1, '1'); !why.empty())
            return reject(line1At_, why);
        if (std::string why = CheckLine(line2, '2'); !why.empty())
            return reject(number, why);
        if (line1.substr(2, 5) != line2.substr(2, 5))
            return reject(number, "catalogue number " + Quoted(line2.substr(2, 5)) + " on line 2 differs from " +
                                      Quoted(line1.substr(2, 5)) + " on line 1");
        accept();
    }

    void nameLine(std::string_view text, std::uint64_t number) {
        if (std::string why = NameRefusal(text); !why.empty())
            return refuse(number, why);
        // Counted as a bad record on its own; the set after it may still be sound.
        if (text.size() > kLongestName)
            return reject(number, "a name line of " + std::to_string(text.size()) + " characters, longer than " +
                                      std::to_string(kLongestName));
        name_ = true;
        nameAt_ = number;
    }

    // A name line stands before a set; one followed by anything else is a stray line.
    void dropName() {
        if (name_)
            reject(nameAt_, "a line that is neither a name before an element set nor part of one");
        name_ = false;
    }

    bool line1_ = false;
    std::string_view line1Text_;
    std::string line1Kept_;
    std::uint64_t line1At_ = 0;
    bool name_ = false;
    std::uint64_t nameAt_ = 0;
};

}  // namespace

std::unique_ptr<LineChecker> MakeTleChecker() { return std::make_unique<TleChecker>(); }

}  // namespace orbitrove::validate
