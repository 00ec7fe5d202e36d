#include "coreengine/math/FastTrig.h"
#include "coreengine/math/FastTrigLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{

constexpr double kPi = std::numbers::pi;

struct SweepError
{
    double sin = 0.0;
    double cos = 0.0;
};

// Largest differences from the double-precision functions over [from, to] in even steps.
SweepError MeasureSweep(double from, double to, int steps)
{
    SweepError worst;
    for (int i = 0; i <= steps; ++i)
    {
        const auto x = static_cast<float>(from + (to - from) * i / steps);
        const double exact = static_cast<double>(x);
        worst.sin = std::max(worst.sin, std::abs(static_cast<double>(FastSin(x)) - std::sin(exact)));
        worst.cos = std::max(worst.cos, std::abs(static_cast<double>(FastCos(x)) - std::cos(exact)));
    }
    return worst;
}

TEST(FastTrig, AccurateOverOneTurn)
{
    const SweepError error = MeasureSweep(-kPi, kPi, 400000);
    EXPECT_LT(error.sin, 5e-7);
    EXPECT_LT(error.cos, 5e-7);
}

// A turn's fraction t in [0, 1]: the quarter turns are exact (no rounding of 2 pi in the reduction), the
// rest within 2e-7 of the double-precision functions of 2 pi t.
TEST(FastTrig, SineAndCosineOfATurnFraction)
{
    double worst = 0.0;
    constexpr int kSteps = 400000;
    for (int i = 0; i <= kSteps; ++i)
    {
        const auto t = static_cast<float>(static_cast<double>(i) / kSteps);
        const double angle = 2.0 * kPi * static_cast<double>(t);
        const TTurnSinCos turn = FastSinCosOfTurn(t);
        worst = std::max(worst, std::abs(static_cast<double>(turn.fSin) - std::sin(angle)));
        worst = std::max(worst, std::abs(static_cast<double>(turn.fCos) - std::cos(angle)));
    }
    EXPECT_LT(worst, 2e-7);
    const struct
    {
        float t;
        float fSin;
        float fCos;
    } quarters[] = {{0.0f, 0.0f, 1.0f},
                    {0.25f, 1.0f, 0.0f},
                    {0.5f, 0.0f, -1.0f},
                    {0.75f, -1.0f, 0.0f},
                    {1.0f, 0.0f, 1.0f}};
    for (const auto& q : quarters)
    {
        EXPECT_EQ(q.fSin, FastSinCosOfTurn(q.t).fSin) << q.t;
        EXPECT_EQ(q.fCos, FastSinCosOfTurn(q.t).fCos) << q.t;
    }
}

// Each lane gives what the one-lane form gives for its fraction, at the quarter turns, either side of
// the eighths where the nearest quarter changes, and across the turn.
TEST(FastTrig, FourLanesGiveTheOneLaneValues)
{
    std::vector<float> fractions = {0.0f,      0.25f,     0.5f,   0.75f,     1.0f,
                                    0.124999f, 0.125001f, 0.375f, 0.625001f, 0.875f};
    for (int i = 0; i <= 1000; ++i)
        fractions.push_back((static_cast<float>(i) + 0.3f * static_cast<float>(i % 3)) / 1001.0f);
    while (fractions.size() % 4 != 0)
        fractions.push_back(0.5f);
    for (std::size_t i = 0; i < fractions.size(); i += 4)
    {
        alignas(16) float aSin[4];
        alignas(16) float aCos[4];
        const TTurnSinCosLanes lanes = FastSinCosOfTurnLanes(_mm_loadu_ps(&fractions[i]));
        _mm_store_ps(aSin, lanes.vSin);
        _mm_store_ps(aCos, lanes.vCos);
        for (std::size_t k = 0; k < 4; ++k)
        {
            const float t = fractions[i + k];
            const TTurnSinCos one = FastSinCosOfTurn(t);
            ASSERT_EQ(one.fSin, aSin[k]) << t;
            ASSERT_EQ(one.fCos, aCos[k]) << t;
        }
    }
}

TEST(FastTrig, KnownValues)
{
    EXPECT_EQ(0.0f, FastSin(0.0f));
    EXPECT_EQ(1.0f, FastCos(0.0f));
    EXPECT_NEAR(FastSin(static_cast<float>(-0.5 * kPi)), FastSin(static_cast<float>(7.5 * kPi)), 1e-6);
    EXPECT_NEAR(-1.0, static_cast<double>(FastSin(static_cast<float>(7.5 * kPi))), 2e-6);
    EXPECT_NEAR(-1.0, static_cast<double>(FastCos(static_cast<float>(kPi))), 1e-6);
    EXPECT_NEAR(-1.0, static_cast<double>(FastCos(static_cast<float>(-kPi))), 1e-6);
}

// Whole turns are taken out with 2 pi rounded to single precision, so the error grows with the number of
// turns (about 1.75e-7 per turn) and with the spacing of floats at the angle: near 1e4 it is about 5e-5,
// near 1e6 about 0.05, and near 1e7 the result no longer resembles the sine.
TEST(FastTrig, ErrorGrowsWithTheTurnsTakenOut)
{
    for (double centre : {100.0, -1000.0, 1.0e4, -1.0e5, 1.0e6})
    {
        const auto atCentre = static_cast<float>(std::abs(centre));
        const double halfSpacing =
            static_cast<double>(std::nextafter(atCentre, 2.0f * atCentre) - atCentre) / 2.0;
        const double tolerance = std::abs(centre) / (2.0 * kPi) * 1.8e-7 + halfSpacing + 1e-6;
        const SweepError error = MeasureSweep(centre - kPi, centre + kPi, 20000);
        EXPECT_LT(error.sin, tolerance) << centre;
        EXPECT_LT(error.cos, tolerance) << centre;
    }
}

// Angles whose turn count does not fit 32 bits once made the reduction convert an out-of-range float to
// an integer; angles just inside that range were left far outside one turn by rounding, and the
// polynomials then gave values far outside [-1, 1].
TEST(FastTrig, HugeAnglesStayWithinOneAndAgreeWithExactReduction)
{
    const float angles[] = {1.0e9f,
                            -3.0e9f,
                            1.3e10f,
                            1.35e10f,
                            -1.35e10f,
                            1.4e10f,
                            4.0e12f,
                            -7.7e20f,
                            3.0e38f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest()};
    for (float x : angles)
    {
        const float s = FastSin(x);
        const float c = FastCos(x);
        EXPECT_LE(std::abs(s), 1.000001f) << x;
        EXPECT_LE(std::abs(c), 1.000001f) << x;
        EXPECT_NEAR(1.0,
                    static_cast<double>(s) * static_cast<double>(s) +
                        static_cast<double>(c) * static_cast<double>(c),
                    1e-5)
            << x;
    }
    // Beyond the 32-bit turn count the reduction is exact in double precision.
    const float beyond = 1.0e11f;
    const double reduced = std::remainder(static_cast<double>(beyond), 2.0 * kPi);
    EXPECT_NEAR(std::sin(reduced), static_cast<double>(FastSin(beyond)), 1e-6);
    EXPECT_NEAR(std::cos(reduced), static_cast<double>(FastCos(beyond)), 1e-6);
}

TEST(FastTrig, NonFiniteAnglesGiveNaN)
{
    for (float x : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()})
    {
        EXPECT_TRUE(std::isnan(FastSin(x))) << x;
        EXPECT_TRUE(std::isnan(FastCos(x))) << x;
    }
}

} // namespace
