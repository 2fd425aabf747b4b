#pragma once
// The system's own text for a Windows error code, for messages.
#include <string>

namespace orbitrove::fs {

std::string WindowsErrorText(unsigned long code);

}  // namespace orbitrove::fs
