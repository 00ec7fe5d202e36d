#include "coreengine/math/Random.h"

#include "coreengine/math/FastTrig.h"
#include "platform/d3dx9/D3DXVector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace
{

constexpr std::array<std::uint32_t, 5> kFirstDraws{0x208745A2u, 0x77D31F06u, 0xE7E46900u, 0xA01BD885u,
                                                   0x5DE22466u};

TEST(MultiplyWithCarry, FirstDrawsFromTheStartWords)
{
    CMultiplyWithCarry generator;
    EXPECT_EQ(kDefaultRandomSeeds, generator.GetSeeds());
    for (std::uint32_t expected : kFirstDraws)
    {
        EXPECT_EQ(expected, generator.Next32());
    }

    CMultiplyWithCarry first;
    first.Next32();
    EXPECT_EQ((RandomSeeds{0x30742087u, 0x106645A2u}), first.GetSeeds());
}

// The free generator is never reseeded, so a fresh process always starts the same sequence. A re-executed
// child process gives the test a run of its own.
TEST(FreeRandomDeathTest, FirstDrawOfARunIsFixed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(DCR_GetRandom32() == kFirstDraws[0] && DCR_GetRandom32() == kFirstDraws[1] ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

TEST(FreeRandom, FunctionsDrawFromOneSequence)
{
    CMultiplyWithCarry mirror(DCR_GetRandomSeeds());
    EXPECT_EQ(mirror.Next32(), DCR_GetRandom32());
    EXPECT_EQ(RandomBitsToUnit(mirror.Next32()), DCR_GetRandomUnit());
    EXPECT_EQ(RandomBitsToUnit(mirror.Next32()), DCR_GetRandomUnit2());
    const float unit = RandomBitsToUnit(mirror.Next32());
    EXPECT_EQ(UnitToRangedInteger(unit, 1000u), DCR_GetRangedInteger(1000u));
    EXPECT_EQ(mirror.GetSeeds(), DCR_GetRandomSeeds());
}

TEST(FreeRandom, DirectionIsAUnitVectorAtTheDrawnAngle)
{
    for (int i = 0; i < 1000; ++i)
    {
        CMultiplyWithCarry mirror(DCR_GetRandomSeeds());
        const float angle = RandomBitsToUnit(mirror.Next32()) * 6.2831855f;
        D3DXVECTOR2 direction;
        DCR_GetRandomDirection(&direction);
        ASSERT_EQ(FastCos(angle), direction.x);
        ASSERT_EQ(FastSin(angle), direction.y);
        ASSERT_NEAR(1.0, std::hypot(static_cast<double>(direction.x), static_cast<double>(direction.y)),
                    1e-6);
    }
}

TEST(FreeRandom, RangedIntegerStaysBelowItsBound)
{
    for (unsigned int n : {0u, 1u})
    {
        for (int i = 0; i < 1000; ++i)
        {
            EXPECT_EQ(0u, DCR_GetRangedInteger(n));
        }
    }
    for (unsigned int n : {2u, 3u, 7u, 100u})
    {
        std::set<unsigned int> seen;
        for (int i = 0; i < 20000; ++i)
        {
            const unsigned int value = DCR_GetRangedInteger(n);
            ASSERT_LT(value, n);
            seen.insert(value);
        }
        EXPECT_EQ(n, seen.size()) << "every value below " << n << " is drawn";
    }
}

TEST(RandomUnit, ConversionOfRawDraws)
{
    const float largestBelowOne = 0x1.fffffep-1f;
    struct Case
    {
        std::uint32_t bits;
        float expected;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, 0.0f},            // wraps to 0
        {0u, 2.328306435454494e-10f},   // smallest non-zero result
        {0x7FFFFFFFu, 0.5f},            // half way
        {0xFFFFFF80u, largestBelowOne}, // the largest draw that rounds to below 1
        {0xFFFFFF81u, largestBelowOne}, // would round to 1.0 in single precision
        {0xFFFFFFFEu, largestBelowOne}, // the largest raw draw
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, RandomBitsToUnit(c.bits)) << std::hex << c.bits;
    }
}

TEST(RandomUnit, RangedIntegerAtTheEndsOfTheUnit)
{
    const float top = RandomBitsToUnit(0xFFFFFFFEu);
    for (unsigned int n : {1u, 2u, 1000u, 1000000u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        EXPECT_LT(UnitToRangedInteger(top, n), n);
        EXPECT_EQ(0u, UnitToRangedInteger(0.0f, n));
    }
    EXPECT_EQ(0u, UnitToRangedInteger(top, 0u));
    // floor(0.5 x 0.999999 x 10) = 4: the shrink factor shifts exact midpoints down.
    EXPECT_EQ(4u, UnitToRangedInteger(0.5f, 10u));
}

TEST(CountedRandom, CountsEveryDraw)
{
    CCountedRandom counted;
    EXPECT_EQ(0u, counted.GetDrawCount());
    EXPECT_EQ(kFirstDraws[0], counted.Next32());
    EXPECT_EQ(RandomBitsToUnit(kFirstDraws[1]), counted.NextUnit());
    EXPECT_EQ(2u, counted.GetDrawCount());
    counted.ClearDrawCount();
    EXPECT_EQ(0u, counted.GetDrawCount());
    EXPECT_EQ(kFirstDraws[2], counted.Next32()) << "clearing the count leaves the sequence alone";

    counted.Reset();
    EXPECT_EQ(0u, counted.GetDrawCount());
    EXPECT_EQ(kDefaultRandomSeeds, counted.SaveState());
}

TEST(CountedRandom, RestoredStateReplaysTheSameDraws)
{
    CCountedRandom counted;
    for (int i = 0; i < 37; ++i)
    {
        counted.Next32();
    }
    const RandomSeeds saved = counted.SaveState();
    std::vector<std::uint32_t> recorded;
    for (int i = 0; i < 100; ++i)
    {
        recorded.push_back(counted.Next32());
    }

    CCountedRandom replay; // another run, elsewhere in its own sequence
    replay.Next32();
    replay.RestoreState(saved);
    EXPECT_EQ(0u, replay.GetDrawCount());
    for (std::uint32_t expected : recorded)
    {
        ASSERT_EQ(expected, replay.Next32());
    }
    EXPECT_EQ(100u, replay.GetDrawCount());
}

TEST(CountedRandom, ZeroWordKeepsTheCurrentWord)
{
    CCountedRandom counted;
    counted.RestoreState({0u, 0x12345678u});
    EXPECT_EQ((RandomSeeds{kDefaultRandomSeeds.z, 0x12345678u}), counted.SaveState());
    counted.RestoreState({0x9ABCDEF0u, 0u});
    EXPECT_EQ((RandomSeeds{0x9ABCDEF0u, 0x12345678u}), counted.SaveState());
}

TEST(CountedRandom, GlobalGeneratorIsApartFromTheFreeOne)
{
    DCR_ResetAlternateSeeds();
    DCR_GetRandom32();
    DCR_GetRandomUnit();
    EXPECT_EQ(kFirstDraws[0], DCR_GetCountedRandom32());
    EXPECT_EQ(RandomBitsToUnit(kFirstDraws[1]), DCR_GetCountedRandomUnit());
    EXPECT_EQ(2u, DCR_GetCountedGenerator().GetDrawCount());

    DCR_ResetAlternateSeeds();
    EXPECT_EQ(0u, DCR_GetCountedGenerator().GetDrawCount());
    EXPECT_EQ(kDefaultRandomSeeds, DCR_GetCountedGenerator().SaveState());
}

} // namespace
