#pragma once

// "BigFlagTex.IDX", the index of the country flag atlas: a little-endian u32 count n, then n country
// codes of two bytes each, cell 0 first, each the two characters of the code in reading order (so
// that, read as a little-endian 16-bit value, the first character is the low byte).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Two characters of a country code in one 16-bit value, the first in the low byte.
using _scountry_ID = std::uint16_t;

// The atlas holds 28 columns by 10 rows of flags.
inline constexpr int kFlagAtlasColumns = 28;
inline constexpr int kFlagAtlasRows = 10;
inline constexpr int kFlagAtlasCells = kFlagAtlasColumns * kFlagAtlasRows;

inline constexpr _scountry_ID MakeCountryID(char cFirst, char cSecond)
{
    return static_cast<_scountry_ID>(static_cast<unsigned char>(cFirst) |
                                     (static_cast<unsigned>(static_cast<unsigned char>(cSecond)) << 8));
}

// Both characters in lower case where they are ASCII capitals; every other byte as it is.
_scountry_ID FoldCountryID(_scountry_ID code);

// The codes of an index file; false with the reason (nothing stored) when the file is shorter than
// its count says or counts more cells than the atlas has (bytes past the codes are not read).
bool ReadCountryFlagIndex(const std::uint8_t* pData, std::size_t nSize, std::vector<_scountry_ID>& codes,
                          std::string* pWhy);
// The bytes of the index file of the codes.
std::vector<std::uint8_t> WriteCountryFlagIndex(const std::vector<_scountry_ID>& codes);
