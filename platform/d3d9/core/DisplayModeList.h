#pragma once

// A list of display sizes written as "1280x720,1600x900,1024x768", as a developer gives it to stand in
// for the modes the display reports.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace d3d9core
{

inline constexpr unsigned kLargestDisplaySide = 16384;

struct TDisplayModeList
{
    std::vector<std::pair<unsigned, unsigned>> sizes;
    // The entries that are not a width and a height from 1 to kLargestDisplaySide, each described.
    std::vector<std::string> errors;
};

TDisplayModeList ParseDisplayModeList(std::string_view text);

} // namespace d3d9core
