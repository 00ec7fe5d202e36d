#pragma once

#include <cstdint>

// The player colours of the palette. Index 3 is the special colour of groups marked with the override
// colour.
inline constexpr int kPlayerColorCount = 4;
inline constexpr int kSpecialColorIndex = 3;

// Colour indices come from round files and may hold anything (they default to -1); the palette rows,
// per-colour counters and particle colour bits exist only for the player colours.
inline bool IsPlayerColorIndex(int nIndex)
{
    return nIndex >= 0 && nIndex < kPlayerColorCount;
}

// The particle flag bit that names the colour of a particle's body: 0x10000000 shifted by the colour
// index; no bit at all for an index outside the player colours (the shift would leave the word).
inline std::uint32_t ParticleColorBit(int nColorIndex)
{
    constexpr std::uint32_t kFirstColorBit = 0x10000000u;
    return IsPlayerColorIndex(nColorIndex) ? kFirstColorBit << nColorIndex : 0u;
}
