/*
 * Holds the separator and letter-case rules for paths, with the equality and prefix tests both
 * built on CompareNoCase so that they agree with the ordering.
 */
#include "coreengine/FileIO/PathText.h"

#include <algorithm>

namespace
{

// Working on unsigned bytes leaves values above 127 unchanged and sorts them after ASCII, whatever
// the locale.
unsigned char LowerAscii(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

} // namespace

std::string NormalizePath(std::string_view path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        const unsigned char ca = LowerAscii(a[i]);
        const unsigned char cb = LowerAscii(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // A name sorts before its own extensions, which CZipFile::FindFolderWithPrefix needs to start
    // at lower_bound.
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}
