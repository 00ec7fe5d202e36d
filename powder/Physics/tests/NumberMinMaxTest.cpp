#include "powder/Physics/NumberMinMax.h"
#include "coreengine/ThreadWork/FloatingPointMode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <xmmintrin.h>

namespace
{

void ExpectSameResult(float fLibrary, float fInline, bool bTwoZeros)
{
    if (std::isnan(fLibrary))
        EXPECT_TRUE(std::isnan(fInline));
    else if (bTwoZeros)
        EXPECT_EQ(0.0f, fInline);
    else
        EXPECT_EQ(std::bit_cast<std::uint32_t>(fLibrary), std::bit_cast<std::uint32_t>(fInline));
}

// Every pair of a table that holds both zeros, a denormal, the infinities and a NaN, in the default
// floating-point mode and in the game's (denormals read as zero): the inline minimum and maximum give
// the library's bits (the contacts' golden results rest on them); a NaN where the library gives one,
// and a zero for two zeros, whose sign the library leaves to the order in which the compiler passes
// them.
TEST(NumberMinMax, MatchTheLibraryBitForBitInEitherMode)
{
    const float aValues[] = {
        -std::numeric_limits<float>::infinity(),  -1.5f, -0.0f, 0.0f,
        std::numeric_limits<float>::denorm_min(), 2.5f,  2.5f,  std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN()};
    const unsigned nOldMode = _mm_getcsr();
    const unsigned nDefaultMode = nOldMode & ~(kMxcsrFlushToZero | kMxcsrDenormalsAreZero);
    for (unsigned nMode : {nDefaultMode, nDefaultMode | kMxcsrFlushToZero | kMxcsrDenormalsAreZero})
    {
        _mm_setcsr(nMode);
        for (float a : aValues)
        {
            for (float b : aValues)
            {
                // Through volatile, so that the library's functions run rather than the compiler's folding.
                volatile float va = a;
                volatile float vb = b;
                const float fLibraryMin = std::fmin(va, vb);
                const float fLibraryMax = std::fmax(va, vb);
                const float fMin = MinNum(a, b);
                const float fMax = MaxNum(a, b);
                // Compared in the mode under test: with denormals read as zero, a denormal is a zero too.
                const bool bTwoZeros = va == 0.0f && vb == 0.0f;
                _mm_setcsr(nOldMode);
                SCOPED_TRACE(testing::Message()
                             << "mode " << std::hex << nMode << ", a = " << a << ", b = " << b);
                ExpectSameResult(fLibraryMin, fMin, bTwoZeros);
                ExpectSameResult(fLibraryMax, fMax, bTwoZeros);
                _mm_setcsr(nMode);
            }
        }
    }
    _mm_setcsr(nOldMode);
}

} // namespace
