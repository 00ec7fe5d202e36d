#include "coreengine/math/Random.h"

#include "coreengine/math/FastTrig.h"
#include "platform/d3dx9/D3DXVector.h"

namespace
{

// Slightly below 2^-32, so that the largest draw stays below 1 in double precision.
constexpr double kUnitScale = 2.328306435454494e-10;
constexpr float kLargestUnitBelowOne = 0x1.fffffep-1f;
// Kept in single precision: the ranged result is defined by this exact factor.
constexpr float kRangeShrink = 0.999999f;
constexpr float kTwoPi = 6.2831855f;

CMultiplyWithCarry gFreeGenerator;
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

float RandomBitsToUnit(std::uint32_t bits)
{
    const double scaled = static_cast<double>(bits + 1u) * kUnitScale;
    const auto unit = static_cast<float>(scaled);
    return unit < 1.0f ? unit : kLargestUnitBelowOne;
}

unsigned int UnitToRangedInteger(float unit, unsigned int n)
{
    const double scaled =
        static_cast<double>(unit) * static_cast<double>(kRangeShrink) * static_cast<double>(n);
    return static_cast<unsigned int>(scaled);
}

std::uint32_t DCR_GetRandom32()
{
    return gFreeGenerator.Next32();
}

float DCR_GetRandomUnit()
{
    return RandomBitsToUnit(DCR_GetRandom32());
}

float DCR_GetRandomUnit2()
{
    return RandomBitsToUnit(DCR_GetRandom32());
}

unsigned int DCR_GetRangedInteger(unsigned int n)
{
    return UnitToRangedInteger(DCR_GetRandomUnit(), n);
}

void DCR_GetRandomDirection(D3DXVECTOR2* direction)
{
    const float angle = DCR_GetRandomUnit() * kTwoPi;
    direction->x = FastCos(angle);
    direction->y = FastSin(angle);
}

RandomSeeds DCR_GetRandomSeeds()
{
    return gFreeGenerator.GetSeeds();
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

void DCR_ResetAlternateSeeds()
{
    gCountedGenerator.Reset();
}
