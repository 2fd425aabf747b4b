#pragma once
// Splitting the free part of a record into blank-separated fields, without allocating.
#include <array>
#include <cstddef>
#include <string_view>

namespace orbitrove::validate {

// Up to N fields of text; count says how many were found (at most N; more are not looked at).
template <std::size_t N>
struct Tokens {
    std::array<std::string_view, N> items{};
    std::size_t count = 0;
};

template <std::size_t N>
Tokens<N> SplitBlanks(std::string_view text) {
    Tokens<N> tokens;
    std::size_t at = 0;
    while (tokens.count < N) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (at >= text.size())
            break;
        const std::size_t start = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t')
            ++at;
        tokens.items[tokens.count++] = text.substr(start, at - start);
    }
    return tokens;
}

}  // namespace orbitrove::validate
