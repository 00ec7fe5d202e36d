/*
 * Turns the bytes of the flag index into country codes and back, using shifts so that the layout
 * does not depend on the machine's byte order. The reader checks the count against the atlas and
 * the file size before it allocates, and replaces the caller's list only at the end.
 */
#include "powder/GUI/CountryFlagIndex.h"

namespace
{

char FoldByte(unsigned char c)
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

} // namespace

_scountry_ID FoldCountryID(_scountry_ID code)
{
    // Each byte is folded in its own place, so "Gb" (0x6247) becomes 0x6267 and the order of the
    // characters is kept.
    return MakeCountryID(FoldByte(static_cast<unsigned char>(code & 0xFFu)),
                         FoldByte(static_cast<unsigned char>(code >> 8)));
}

bool ReadCountryFlagIndex(const std::uint8_t* pData, std::size_t nSize, std::vector<_scountry_ID>& codes,
                          std::string* pWhy)
{
    auto refuse = [pWhy](const char* pszWhy)
    {
        if (pWhy)
            *pWhy = pszWhy;
        return false;
    };
    if (!pData || nSize < 4)
        return refuse("the flag index is shorter than its count");
    const std::uint32_t n =
        static_cast<std::uint32_t>(pData[0]) | (static_cast<std::uint32_t>(pData[1]) << 8) |
        (static_cast<std::uint32_t>(pData[2]) << 16) | (static_cast<std::uint32_t>(pData[3]) << 24);
    // Bounding the count at 280 first keeps the size sum below small, at most 564 bytes.
    if (n > static_cast<std::uint32_t>(kFlagAtlasCells))
        return refuse("the flag index counts more cells than the atlas has");
    // A count of 2 needs 8 bytes: code 0 lies in bytes 4 and 5, code 1 in bytes 6 and 7.
    if (nSize < 4 + 2 * static_cast<std::size_t>(n))
        return refuse("the flag index is shorter than its count says");
    std::vector<_scountry_ID> read(n);
    for (std::uint32_t i = 0; i < n; ++i)
        read[i] = static_cast<_scountry_ID>(pData[4 + 2 * i] | (pData[5 + 2 * i] << 8));
    codes = std::move(read);
    return true;
}

std::vector<std::uint8_t> WriteCountryFlagIndex(const std::vector<_scountry_ID>& codes)
{
    // The count is not limited here: a list of more than 280 codes would be written, but
    // ReadCountryFlagIndex would refuse it.
    const auto n = static_cast<std::uint32_t>(codes.size());
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                       static_cast<std::uint8_t>(n >> 16),
                                       static_cast<std::uint8_t>(n >> 24)};
    for (_scountry_ID code : codes)
    {
        bytes.push_back(static_cast<std::uint8_t>(code & 0xFFu));
        bytes.push_back(static_cast<std::uint8_t>(code >> 8));
    }
    return bytes;
}
