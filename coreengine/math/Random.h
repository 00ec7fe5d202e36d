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

// Each half of the generator below is, in disguise, the multiplicative congruential generator
// x -> a x mod (a 2^16 - 1) on its whole word, a the half's multiplier: for a word x + 2^16 c between 1
// and the modulus minus 1, a x + c is exactly that product reduced (a 2^16 is 1 modulo the modulus).
// So n draws are skipped with one multiplication by a^n per half. A word outside that range (a seed
// nobody drew, or one of the two fixed points) is stepped draw by draw instead.
struct TRandomSkip
{
    std::uint64_t zFactor;
    std::uint64_t wFactor;
    std::uint32_t nDraws;
};

namespace random_detail
{
inline constexpr std::uint64_t kZMultiplier = 36969u;
inline constexpr std::uint64_t kWMultiplier = 18000u;
inline constexpr std::uint64_t kZModulus = (kZMultiplier << 16) - 1u;
inline constexpr std::uint64_t kWModulus = (kWMultiplier << 16) - 1u;

constexpr std::uint64_t PowerModulo(std::uint64_t base, std::uint32_t n, std::uint64_t modulus)
{
    std::uint64_t result = 1u;
    for (; n != 0; n >>= 1, base = base * base % modulus)
        if (n & 1u)
            result = result * base % modulus;
    return result;
}
} // namespace random_detail

constexpr TRandomSkip MakeRandomSkip(std::uint32_t nDraws)
{
    using namespace random_detail;
    return {PowerModulo(kZMultiplier, nDraws, kZModulus), PowerModulo(kWMultiplier, nDraws, kWModulus),
            nDraws};
}

// Two 16-bit lag-1 multiply-with-carry generators whose outputs are joined into 32 bits.
class CMultiplyWithCarry
{
public:
    constexpr CMultiplyWithCarry() = default;
    constexpr explicit CMultiplyWithCarry(RandomSeeds seeds) : m_Seeds(seeds) {}

    constexpr std::uint32_t Next32()
    {
        using namespace random_detail;
        m_Seeds.z = static_cast<std::uint32_t>(kZMultiplier) * (m_Seeds.z & 0xFFFFu) + (m_Seeds.z >> 16);
        m_Seeds.w = static_cast<std::uint32_t>(kWMultiplier) * (m_Seeds.w & 0xFFFFu) + (m_Seeds.w >> 16);
        return (m_Seeds.z << 16) + (m_Seeds.w & 0xFFFFu);
    }

    // The words skip.nDraws draws of Next32 leave, without drawing them.
    constexpr void Skip(const TRandomSkip& skip)
    {
        using namespace random_detail;
        const auto inCycle = [](std::uint32_t word, std::uint64_t modulus)
        { return word != 0u && word < modulus; };
        if (inCycle(m_Seeds.z, kZModulus) && inCycle(m_Seeds.w, kWModulus))
        {
            m_Seeds.z = static_cast<std::uint32_t>(skip.zFactor * m_Seeds.z % kZModulus);
            m_Seeds.w = static_cast<std::uint32_t>(skip.wFactor * m_Seeds.w % kWModulus);
            return;
        }
        for (std::uint32_t i = 0; i < skip.nDraws; ++i)
            Next32();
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
// The free generator as skip.nDraws draws would leave it, without drawing them.
inline void DCR_SkipRandom(const TRandomSkip& skip)
{
    random_detail::gFreeGenerator.Skip(skip);
}

unsigned int DCR_GetRangedInteger(unsigned int n);
// A unit vector at an angle drawn uniformly from one turn: (FastCos(a), FastSin(a)).
void DCR_GetRandomDirection(D3DXVECTOR2* direction);
// The free generator's current words (diagnostics, tests, seeding a generator of its own without
// drawing); nothing sets them.
RandomSeeds DCR_GetRandomSeeds();

// The process's counted generator (main thread only, like the free one).
CCountedRandom& DCR_GetCountedGenerator();
std::uint32_t DCR_GetCountedRandom32();
float DCR_GetCountedRandomUnit();
// The ranged integer of DCR_GetRangedInteger, drawn from the counted generator.
unsigned int DCR_GetCountedRangedInteger(unsigned int n);
// Back to the start words, draw count 0 (at game start).
void DCR_ResetAlternateSeeds();
