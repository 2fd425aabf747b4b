#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "validate/Fields.h"

namespace fields_test {

using orbitrove::validate::Decimal;

TEST(Decimal, ReadsTheNumbersCataloguesWrite) {
    const struct {
        std::string text;
        double value;
    } numbers[] = {
        {"162.68631", 162.68631}, {"  0.0775571", 0.0775571}, {"-11.5 ", -11.5}, {"+0.5", 0.5}, {".5", 0.5},
        {"5.", 5.0},              {"007", 7.0},               {"0", 0.0},       {"123456789012345678901", 123456789012345678901.0},
        {"0.000000000000000000012345", 1.2345e-20},
    };
    for (const auto& n : numbers) {
        const std::optional<double> value = Decimal(n.text);
        ASSERT_TRUE(value) << n.text;
        EXPECT_NEAR(*value, n.value, 1e-9 * (n.value < 0 ? -n.value : n.value) + 1e-30) << n.text;
    }
}

TEST(Decimal, RefusesWhatIsNoPlainNumber) {
    for (const std::string text : {"", "   ", ".", "-", "+.", "1.2.3", "1 2", "1e5", "0x10", "12-", "--1", "1,5", "nan"})
        EXPECT_FALSE(Decimal(text)) << '"' << text << '"';
}

}  // namespace fields_test
