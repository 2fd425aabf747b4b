// Asteroids in SkyMap's format: SkyMap.cat as the Minor Planet Center packs it in SkyMap.ZIP,
// one orbit a line. No column table of this file is published where we could find it, so the
// check holds to what any orbit line of it must carry: a name or designation, then the
// epoch and the orbital elements as plain decimal numbers (at least seven of them). That
// rejects pages, notices, TLE and MPCORB lines (whose reference and computer fields are text);
// it cannot tell SkyMap's comet lines from asteroid lines.
#include <string>

#include "validate/Fields.h"
#include "validate/LineChecker.h"
#include "validate/Tokens.h"

namespace orbitrove::validate {
namespace {

constexpr std::size_t kMinimumNumbers = 7;

class SkyMapAsteroidChecker : public LineChecker {
public:
    void line(std::string_view text, std::uint64_t number) override {
        if (IsBlank(text))
            return;
        const auto fields = SplitBlanks<64>(text);
        std::size_t numbers = 0;
        while (numbers < fields.count && Decimal(fields.items[fields.count - 1 - numbers]))
            ++numbers;
        if (numbers == fields.count)
            return reject(number, "no name or designation before the orbital elements");
        if (numbers < kMinimumNumbers) {
            std::string what = Quoted(fields.items[fields.count - 1 - numbers]);
            what += " stands where the orbital elements are (only " + std::to_string(numbers) +
                    " numbers after it, at least " + std::to_string(kMinimumNumbers) + " needed)";
            return reject(number, std::move(what));
        }
        accept();
    }
};

}  // namespace

std::unique_ptr<LineChecker> MakeSkyMapAsteroidChecker() { return std::make_unique<SkyMapAsteroidChecker>(); }

}  // namespace orbitrove::validate
