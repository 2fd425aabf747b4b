// Two-line element sets as CelesTrak and Space-Track publish them, with or without a name
// line before each set (the three-line form).
#include <string>

#include "validate/Fields.h"
#include "validate/LineChecker.h"

namespace orbitrove::validate {
namespace {

constexpr std::size_t kTleLength = 69;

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

// The modulo-10 checksum: digits count their value, a minus sign counts one. Written on bytes
// and without branches so that the compiler can do it in vector registers: a catalogue has
// millions of lines.
int Checksum(std::string_view line) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    unsigned sum = 0;
    for (std::size_t i = 0; i < kTleLength - 1; ++i) {
        const auto digit = static_cast<unsigned char>(bytes[i] - '0');
        sum += (digit < 10 ? digit : 0) + (bytes[i] == '-');
    }
    return static_cast<int>(sum % 10);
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
        return label() + " has no catalogue number in columns 3-7: \"" + std::string(line.substr(2, 5)) + "\"";
    if (!IsDigit(line[68]))
        return label() + " has no checksum digit in column 69";
    const int expected = Checksum(line);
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
            line1Text_.assign(text);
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
        name_ = true;
        nameAt_ = number;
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
            return reject(number, "catalogue number \"" + std::string(line2.substr(2, 5)) +
                                      "\" on line 2 differs from \"" + std::string(line1.substr(2, 5)) + "\" on line 1");
        accept();
    }

    // A name line stands before a set; one followed by anything else is a stray line.
    void dropName() {
        if (name_)
            reject(nameAt_, "a line that is neither a name before an element set nor part of one");
        name_ = false;
    }

    bool line1_ = false;
    std::string line1Text_;
    std::uint64_t line1At_ = 0;
    bool name_ = false;
    std::uint64_t nameAt_ = 0;
};

}  // namespace

std::unique_ptr<LineChecker> MakeTleChecker() { return std::make_unique<TleChecker>(); }

}  // namespace orbitrove::validate
