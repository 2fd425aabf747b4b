// Fuzzes the catalogue validators: any bytes, every format, whole and in two pieces split at a
// point the input chooses. Beyond not crashing, the verdict must not depend on where a
// download happened to be cut into pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "validate/Validate.h"

using orbitrove::validate::Format;
using orbitrove::validate::Outcome;
using orbitrove::validate::Validator;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    for (Format format : {Format::Tle, Format::SkyMapComets, Format::SkyMapAsteroids, Format::Mpcorb, Format::Astorb}) {
        const Outcome whole = orbitrove::validate::ValidateBytes(format, bytes);
        Validator validator(format);
        validator.feed(bytes.substr(0, split));
        validator.feed(bytes.substr(split));
        const Outcome pieces = validator.finish();
        if (whole.ok != pieces.ok || whole.records != pieces.records || whole.badRecords != pieces.badRecords ||
            whole.reason != pieces.reason)
            std::abort();
        if (whole.ok && whole.records == 0)
            std::abort();  // success always counts something
    }
    return 0;
}
