#pragma once
// The system's own words for a Windows error code or HRESULT, as UTF-8 for a message.
#include <string>

namespace orbitrove::text {

// "Access is denied" (no trailing period or line break); "error 0x..." for a code the system
// has no text for.
std::string SystemMessage(unsigned long code);

}  // namespace orbitrove::text
