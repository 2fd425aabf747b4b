#pragma once
// The check a new catalogue passes between unpacking and replacing the old file. It is fed the
// unpacked bytes while they are written, so a big catalogue is not read a second time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "validate/Validate.h"

namespace orbitrove::update {

struct Target;

// The check's verdict is the format validator's own: records, unit, and on failure why; on
// success a note on tolerated faults, if any.
using ValidationOutcome = validate::Outcome;

class ContentCheck {
public:
    virtual ~ContentCheck() = default;
    virtual void feed(std::string_view bytes) = 0;
    // Why the check has already refused the file, before its end; empty while it may pass. The
    // transfer stops on it.
    virtual std::string failure() const { return {}; }
    // The whole file was fed: the verdict. A failed outcome keeps the old catalogue.
    virtual ValidationOutcome finish() = 0;
};

// Makes the check for a target's catalogue; a null check accepts every file uncounted.
using ContentCheckFactory = std::function<std::unique_ptr<ContentCheck>(const Target& target)>;

// The check of the target's format: TLE, SkyMap's comet or asteroid layout, MPCORB.DAT or
// ASTORB.DAT.
std::unique_ptr<ContentCheck> CheckCatalogueFormat(const Target& target);

}  // namespace orbitrove::update
