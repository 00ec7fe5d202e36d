/*
 * Implements the counted generator, ranged integers and random directions. Counted and free draws
 * share the same conversions, so equal generator states give equal results, but drawing from one
 * never moves the other. Every counted draw goes through CCountedRandom::Next32 and adds exactly
 * one to the draw count, whichever form the value takes.
 */
#include "coreengine/math/Random.h"

#include "coreengine/math/FastTrig.h"
#include "coreengine/math/FreeRandomRestart.h"
#include "platform/d3dx9/D3DXVector.h"

namespace
{

// Kept in single precision: the ranged result is defined by this exact factor.
constexpr float kRangeShrink = 0.999999f;
constexpr float kTwoPi = 6.2831855f;

CCountedRandom gCountedGenerator;

} // namespace

std::uint32_t CCountedRandom::Next32()
{
    ++m_nDrawCount;
    return m_Generator.Next32();
}

float CCountedRandom::NextUnit()
{
    return RandomBitsToUnit(Next32());
}

void CCountedRandom::Reset()
{
    m_Generator.SetSeeds(kDefaultRandomSeeds);
    m_nDrawCount = 0;
}

void CCountedRandom::RestoreState(RandomSeeds seeds)
{
    // Starts from the current words so that each half is replaced on its own: seeds {0, 7} change
    // only w.
    RandomSeeds current = m_Generator.GetSeeds();
    if (seeds.z != 0)
    {
        current.z = seeds.z;
    }
    if (seeds.w != 0)
    {
        current.w = seeds.w;
    }
    m_Generator.SetSeeds(current);
    m_nDrawCount = 0;
}

// The shrink factor keeps the product below n: a unit just under 1 with n 10 gives about 9.99999,
// truncated to 9.
unsigned int UnitToRangedInteger(float unit, unsigned int n)
{
    const double scaled =
        static_cast<double>(unit) * static_cast<double>(kRangeShrink) * static_cast<double>(n);
    return static_cast<unsigned int>(scaled);
}

unsigned int DCR_GetRangedInteger(unsigned int n)
{
    return UnitToRangedInteger(DCR_GetRandomUnit(), n);
}

void DCR_GetRandomDirection(D3DXVECTOR2* direction)
{
    // One draw per direction, so a call advances the free generator by a single step.
    const float angle = DCR_GetRandomUnit() * kTwoPi;
    direction->x = FastCos(angle);
    direction->y = FastSin(angle);
}

void DCR_RestartFreeGenerator()
{
    random_detail::gFreeGenerator = CMultiplyWithCarry();
}

RandomSeeds DCR_GetRandomSeeds()
{
    return random_detail::gFreeGenerator.GetSeeds();
}

CCountedRandom& DCR_GetCountedGenerator()
{
    return gCountedGenerator;
}

std::uint32_t DCR_GetCountedRandom32()
{
    return gCountedGenerator.Next32();
}

float DCR_GetCountedRandomUnit()
{
    return gCountedGenerator.NextUnit();
}

unsigned int DCR_GetCountedRangedInteger(unsigned int n)
{
    return UnitToRangedInteger(gCountedGenerator.NextUnit(), n);
}

void DCR_ResetAlternateSeeds()
{
    gCountedGenerator.Reset();
}
