#pragma once
// UTF-8 to and from the UTF-16 of the Windows API: paths and names are UTF-8 inside the
// program and UTF-16 only where a Windows call takes them.
#include <stdexcept>
#include <string>

namespace orbitrove::text {

class NotUtf8 : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws NotUtf8 for text that is not UTF-8: a name must not change on its way in.
std::wstring Widen(const std::string& text);
// Unpaired surrogates, which Windows accepts in names, become U+FFFD.
std::string Narrow(const std::wstring& text);

}  // namespace orbitrove::text
