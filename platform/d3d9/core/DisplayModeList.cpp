/*
 * Splits a comma-separated text into display sizes. Bad entries are described in the error list
 * and do not stop the parsing, and good ones keep their order, duplicates included.
 */
#include "platform/d3d9/core/DisplayModeList.h"

#include <charconv>

namespace d3d9core
{
namespace
{

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A whole decimal number from 1 to the largest side, or 0.
unsigned SideOf(std::string_view text)
{
    unsigned value = 0;
    // Parsing must consume the whole text, so "720p" and "1280 " are refused, as are signs and
    // empty text.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > kLargestDisplaySide)
        return 0;
    return value;
}

} // namespace

TDisplayModeList ParseDisplayModeList(std::string_view text)
{
    TDisplayModeList list;
    while (!text.empty())
    {
        const std::size_t comma = text.find(',');
        const std::string_view entry = Trimmed(text.substr(0, comma));
        // Without a further comma the rest becomes empty, which ends the loop.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        // Blank entries, as a trailing comma or ",," leaves, are skipped without an error.
        if (entry.empty())
            continue;
        // Split at the first x, so "1280x720x2" fails because "720x2" is not a number.
        const std::size_t x = entry.find_first_of("xX");
        const unsigned width = x == std::string_view::npos ? 0 : SideOf(entry.substr(0, x));
        const unsigned height = x == std::string_view::npos ? 0 : SideOf(entry.substr(x + 1));
        if (width == 0 || height == 0)
            list.errors.push_back("\"" + std::string(entry) + "\" is not a size such as 1280x720");
        else
            list.sizes.emplace_back(width, height);
    }
    return list;
}

} // namespace d3d9core
