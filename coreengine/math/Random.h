#pragma once

// The engine's random numbers: two multiply-with-carry generators of one algorithm.
// The free generator (the DCR_ functions) serves effects and variety; the counted generator serves
// every draw that changes the simulation. A game clip saves the counted generator's state when it
// starts recording and puts it back when it is played, and records the draw count with its events as
// a check, so a replay draws exactly the values of the recording.

#include <cstdint>

struct D3DXVECTOR2;

// The two state words of a multiply-with-carry generator.
struct RandomSeeds
{
    std::uint32_t z;
    std::uint32_t w;

    friend constexpr bool operator==(const RandomSeeds&, const RandomSeeds&) = default;
};

// Both generators start from these words.
inline constexpr RandomSeeds kDefaultRandomSeeds{0x159a55e5u, 0x1f123bb5u};

// Two 16-bit lag-1 multiply-with-carry generators whose outputs are joined into 32 bits.
class CMultiplyWithCarry
{
public:
    constexpr CMultiplyWithCarry() = default;
    constexpr explicit CMultiplyWithCarry(RandomSeeds seeds) : m_Seeds(seeds) {}

    constexpr std::uint32_t Next32()
    {
        m_Seeds.z = 36969u * (m_Seeds.z & 0xFFFFu) + (m_Seeds.z >> 16);
        m_Seeds.w = 18000u * (m_Seeds.w & 0xFFFFu) + (m_Seeds.w >> 16);
        return (m_Seeds.z << 16) + (m_Seeds.w & 0xFFFFu);
    }

    constexpr RandomSeeds GetSeeds() const { return m_Seeds; }
    constexpr void SetSeeds(RandomSeeds seeds) { m_Seeds = seeds; }

private:
    RandomSeeds m_Seeds = kDefaultRandomSeeds;
};

// The counted generator: every draw increments the draw count.
class CCountedRandom
{
public:
    std::uint32_t Next32();
    float NextUnit();

    // Back to the start words with a draw count of 0.
    void Reset();

    // The words a game clip stores so that its replay can draw the same sequence.
    RandomSeeds SaveState() const { return m_Generator.GetSeeds(); }
    // Puts saved words back and clears the draw count. A zero word is never a state the generator
    // reaches (and would lock its half at zero), so it leaves the current word in place.
    void RestoreState(RandomSeeds seeds);

    std::uint32_t GetDrawCount() const { return m_nDrawCount; }
    void ClearDrawCount() { m_nDrawCount = 0; }

private:
    CMultiplyWithCarry m_Generator;
    std::uint32_t m_nDrawCount = 0;
};

// A raw draw as a float in [0, 1): (bits + 1, modulo 2^32) scaled by just under 2^-32 (so that the
// largest draw stays below 1 in double precision). The handful of draws that would round up to 1.0 in
// single precision give the largest float below 1 instead.
inline float RandomBitsToUnit(std::uint32_t bits)
{
    constexpr double kUnitScale = 2.328306435454494e-10;
    constexpr float kLargestUnitBelowOne = 0x1.fffffep-1f;
    const double scaled = static_cast<double>(bits + 1u) * kUnitScale;
    const auto unit = static_cast<float>(scaled);
    return unit < 1.0f ? unit : kLargestUnitBelowOne;
}

// floor(unit x 0.999999 x n), in [0, n); 0 when n is 0.
unsigned int UnitToRangedInteger(float unit, unsigned int n);

// The free generator. It is never reseeded, so every run draws the same sequence. Its draws are
// inline: effects draw several per particle, thousands of times a step, and a call each cost more
// than the draw.
namespace random_detail
{
inline CMultiplyWithCarry gFreeGenerator;
} // namespace random_detail

inline std::uint32_t DCR_GetRandom32()
{
    return random_detail::gFreeGenerator.Next32();
}
inline float DCR_GetRandomUnit()
{
    return RandomBitsToUnit(DCR_GetRandom32());
}
inline float DCR_GetRandomUnit2()
{
    return RandomBitsToUnit(DCR_GetRandom32());
}
unsigned int DCR_GetRangedInteger(unsigned int n);
// A unit vector at an angle drawn uniformly from one turn: (FastCos(a), FastSin(a)).
void DCR_GetRandomDirection(D3DXVECTOR2* direction);
// The free generator's current words, for diagnostics and tests; nothing sets them.
RandomSeeds DCR_GetRandomSeeds();

// The process's counted generator (main thread only, like the free one).
CCountedRandom& DCR_GetCountedGenerator();
std::uint32_t DCR_GetCountedRandom32();
float DCR_GetCountedRandomUnit();
// Back to the start words, draw count 0 (at game start).
void DCR_ResetAlternateSeeds();
