/*
 * Checks a 32-bit generator with two seed words, the skipping of draws, the conversion of draws to
 * floats in [0, 1) and to ranged integers, a four-lane variant, and two process-wide generators,
 * one free and one that counts its draws. The free generator is shared by the tests of a process
 * and may stand anywhere when one starts, so a test that must predict it copies its seeds into a
 * local mirror or restarts it. The counted generator can be reset, saved and restored, so its
 * tests compare with the fixed first draws or with a recording.
 */
#include "coreengine/math/Random.h"

#include "coreengine/math/FastTrig.h"
#include "coreengine/math/FreeRandomRestart.h"
#include "coreengine/math/RandomLanes.h"
#include "platform/d3dx9/D3DXVector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace
{

// The first draws from kDefaultRandomSeeds, in order; a change to the start words or to the
// generator's step shows up here.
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

    // The state after one draw shows how the draw is put together: 0x208745A2 is the low half of
    // z, 0x2087, above the low half of w, 0x45A2.
    CMultiplyWithCarry first;
    first.Next32();
    EXPECT_EQ((RandomSeeds{0x30742087u, 0x106645A2u}), first.GetSeeds());
}

// Skipping lands where drawing would, from words the generator reaches and from words it never
// reaches on its own (each half at its modulus or above, a half at zero, the largest words).
TEST(MultiplyWithCarry, SkippingDrawsLeavesTheWordsThoseDrawsWould)
{
    // A word with multiplier a steps to a times its low 16 bits plus its high 16 bits, which is a
    // step modulo (a << 16) - 1. A word equal to that modulus steps to itself, a * 0xFFFF + a - 1,
    // and a zero word stays zero. A skip that simply reduced by the modulus would turn the first
    // into the second.
    const RandomSeeds seeds[] = {kDefaultRandomSeeds,
                                 {1u, 1u},
                                 {(36969u << 16) - 2u, (18000u << 16) - 2u},
                                 {(36969u << 16) - 1u, 0x1f123bb5u},
                                 {0x159a55e5u, 18000u << 16},
                                 {0u, 0x1f123bb5u},
                                 {0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (const RandomSeeds& from : seeds)
    {
        // A skip of 0 must leave even words above the modulus as they are.
        for (std::uint32_t nDraws : {0u, 1u, 5u, 12u, 1000u, 100000u})
        {
            CMultiplyWithCarry drawn(from);
            for (std::uint32_t i = 0; i < nDraws; ++i)
                drawn.Next32();
            CMultiplyWithCarry skipped(from);
            skipped.Skip(MakeRandomSkip(nDraws));
            ASSERT_EQ(drawn.GetSeeds(), skipped.GetSeeds())
                << std::hex << from.z << " " << from.w << " " << std::dec << nDraws;
        }
    }
}

TEST(FreeRandom, SkippingMovesTheFreeGeneratorOnlyAsFarAsItsDraws)
{
    // The mirror starts from the free generator's present seeds, wherever earlier tests have left
    // it.
    CMultiplyWithCarry mirror(DCR_GetRandomSeeds());
    for (int i = 0; i < 5; ++i)
        mirror.Next32();
    DCR_SkipRandom(MakeRandomSkip(5));
    EXPECT_EQ(mirror.GetSeeds(), DCR_GetRandomSeeds());
    EXPECT_EQ(mirror.Next32(), DCR_GetRandom32());
}

// Every draw in [0, 1), spread evenly over it in each lane; lanes of one seed and the same lane of two
// seeds apart; a seed of zero words still draws.
TEST(RandomLanes, DrawsFillTheUnitEvenlyAndLanesAndSeedsDiffer)
{
    constexpr int kDraws = 20000;
    constexpr int kBins = 10;
    for (const RandomSeeds& seeds : {kDefaultRandomSeeds, RandomSeeds{0u, 0u}})
    {
        CRandomLanes lanes(seeds);
        // Only one seed word differs, and only by 1, so the comparison shows whether neighbouring
        // seeds still give unrelated draws.
        CRandomLanes next({seeds.z + 1u, seeds.w});
        int anBins[4][kBins] = {};
        int nSameLanes = 0;
        int nSameSeeds = 0;
        for (int i = 0; i < kDraws; ++i)
        {
            // _mm_store_ps requires 16-byte alignment.
            alignas(16) float a[4];
            alignas(16) float b[4];
            _mm_store_ps(a, lanes.NextUnits());
            _mm_store_ps(b, next.NextUnits());
            for (int k = 0; k < 4; ++k)
            {
                ASSERT_GE(a[k], 0.0f);
                ASSERT_LT(a[k], 1.0f);
                // The asserts above must come first: a value of 1.0 would count into bin 10, past
                // the end of the row.
                ++anBins[k][static_cast<int>(a[k] * kBins)];
                nSameSeeds += a[k] == b[k];
            }
            nSameLanes += a[0] == a[1] || a[1] == a[2] || a[2] == a[3];
        }
        // Each bin expects 20000 / 10 = 2000 draws and may be off by 200, nearly five times the
        // standard deviation of about 42.
        for (int k = 0; k < 4; ++k)
            for (int nBin : anBins[k])
                EXPECT_NEAR(kDraws / kBins, nBin, kDraws / kBins / 10) << k;
        // A few chance matches are allowed; lanes running in step would match on nearly every
        // draw.
        EXPECT_LT(nSameLanes, 10);
        EXPECT_LT(nSameSeeds, 10);
    }
}

// The free generator is never reseeded, so a fresh process always starts the same sequence. A re-executed
// child process gives the test a run of its own.
TEST(FreeRandomDeathTest, FirstDrawOfARunIsFixed)
{
    // The default style only forks, and the child would then inherit the draws this process has
    // already made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // && evaluates from left to right, so the two draws are taken in order, and the exit code
    // carries the result back to the parent.
    EXPECT_EXIT(std::exit(DCR_GetRandom32() == kFirstDraws[0] && DCR_GetRandom32() == kFirstDraws[1] ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

// However far the process has drawn, a restart gives the sequence a fresh process draws.
TEST(FreeRandom, ARestartDrawsTheSequenceOfAFreshProcess)
{
    for (const std::uint32_t nDraws : {0u, 1u, 100000u})
    {
        DCR_SkipRandom(MakeRandomSkip(nDraws));
        DCR_RestartFreeGenerator();
        EXPECT_EQ(kDefaultRandomSeeds, DCR_GetRandomSeeds()) << nDraws;
        for (std::uint32_t expected : kFirstDraws)
            EXPECT_EQ(expected, DCR_GetRandom32()) << nDraws;
    }
}

TEST(FreeRandom, FunctionsDrawFromOneSequence)
{
    // Each call below must use exactly one draw of the shared sequence. One that drew twice or
    // kept a state of its own would put the mirror out of step, at the latest in the final seed
    // comparison.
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
        // The angle is one draw times 2 pi in single precision. The exact comparisons hold only
        // while DCR_GetRandomDirection forms the same angle and its results equal those of FastCos
        // and FastSin.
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
    // Nothing lies below a bound of 0, so it gives 0, as a bound of 1 does.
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
        // Even for a bound of 100 each value is expected about 200 times, so one that never turns
        // up points to a fault in the range, not to chance.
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
    // This is 1 - 2^-24, the float just below 1.
    const float largestBelowOne = 0x1.fffffep-1f;
    struct Case
    {
        std::uint32_t bits;
        float expected;
    };
    // The results follow from adding 1 with 32-bit wrap-around and scaling by the constant in the
    // second row: 0 gives 1 * 2.3283e-10, and 0x7FFFFFFF gives 2147483648 * 2.3283e-10 = 0.5. The
    // top draws are held at the float below 1, which keeps the range half open.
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
    // The largest unit comes closest to reaching the bound, and the last bound does not fit a
    // signed int.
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
    // A unit uses one draw like a raw number does, so the count reaches 2 and the next raw draw is
    // the third of the list.
    EXPECT_EQ(RandomBitsToUnit(kFirstDraws[1]), counted.NextUnit());
    EXPECT_EQ(2u, counted.GetDrawCount());
    counted.ClearDrawCount();
    EXPECT_EQ(0u, counted.GetDrawCount());
    EXPECT_EQ(kFirstDraws[2], counted.Next32()) << "clearing the count leaves the sequence alone";

    // Unlike ClearDrawCount, Reset also puts the start words back.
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
    // Restoring clears the count as well, so the draw made before it is forgotten and the final
    // 100 covers the replayed draws alone.
    EXPECT_EQ(0u, replay.GetDrawCount());
    for (std::uint32_t expected : recorded)
    {
        ASSERT_EQ(expected, replay.Next32());
    }
    EXPECT_EQ(100u, replay.GetDrawCount());
}

// Each zero word is ignored on its own: the first restore keeps the default z and sets w, the
// second sets z and keeps the w of the first. A zero word would step to zero for ever, freezing
// its half of the generator.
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
    // The counted generator is process-wide too, so it is reset first. The free draws that follow
    // must not move it: its own draws are still the first two of the list.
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
