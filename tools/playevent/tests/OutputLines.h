#pragma once

// A program's printed lines, and patterns looked for among them in order.

#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// How many of the patterns the lines match in that order, not necessarily next to each other; the
// first one missed is named.
template <std::size_t N>
::testing::AssertionResult MatchInOrder(const std::vector<std::string>& lines,
                                        const char* const (&patterns)[N])
{
    std::size_t nNext = 0;
    for (const std::string& line : lines)
    {
        if (nNext < N && std::regex_match(line, std::regex(patterns[nNext])))
            ++nNext;
    }
    if (nNext == N)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing: " << patterns[nNext];
}
