// One run of the confetti simulation on a few pieces: what gravity, drag, lift, flutter and winds do
// to a piece, and that the SIMD run gives the plain run's results and leaves every other field alone.

#include "powder/Effects/ConfettiStep.h"
#include "coreengine/math/Random.h"
#include "powder/Effects/ConfettiWind.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr float kT = 1.0f / 60.0f;
// A run moves its pieces on by one and a half times the step time it is given: 0.025 s for a
// sixtieth. The expected lives, ages and accelerations below are worked out with this figure.
constexpr float kDt = 1.5f * kT;

TConfettiRun MakeRun(float T = kT, const std::vector<CConfettiWind>& winds = {})
{
    TConfettiJobInput input;
    input.fStepTime = T;
    input.fBlurAmount = 0.35f;
    input.vTumbleAxis = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    return MakeConfettiRun(input, winds.data(), static_cast<int>(winds.size()));
}

// A life of 5 is far above one step of 0.025, so the piece does not run out unless a test shortens
// it. Size 2 goes into the expected pushes.
TParticle Piece(const D3DXVECTOR3& vVel, const D3DXVECTOR3& vAxis, float fAge)
{
    TParticle p;
    p.m_vPos = D3DXVECTOR3(100.0f, 200.0f, 0.0f);
    p.m_fSize = 2.0f;
    p.m_vVel = vVel;
    p.m_fWeight = 1.0f;
    p.m_vAxis = vAxis;
    p.m_dwFlags = 0x10000u;
    p.m_fLife = 5.0f;
    p.m_fAge = fAge;
    p.m_nOwner = 7u;
    p.m_Color = 0xDC112233u;
    return p;
}

// The acceleration the run gave the piece.
D3DXVECTOR3 Acceleration(const TParticle& before, const TParticle& after)
{
    // Dividing by 0.025 magnifies rounding in the velocities forty times, so callers need a wider
    // tolerance than the velocities would.
    return (after.m_vVel - before.m_vVel) * (1.0f / kDt);
}

void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float fTolerance)
{
    EXPECT_NEAR(expected.x, actual.x, fTolerance);
    EXPECT_NEAR(expected.y, actual.y, fTolerance);
    EXPECT_NEAR(expected.z, actual.z, fTolerance);
}

TEST(ConfettiStep, DragAndLiftFollowHowThePieceMeetsTheAir)
{
    const D3DXVECTOR3 g(0.0f, -350.0f, 0.0f);
    const float v = 100.0f;
    const float size = 2.0f;
    struct TCase
    {
        const char* what;
        D3DXVECTOR3 vVel;
        D3DXVECTOR3 vAxis;
        float fAge;
        D3DXVECTOR3 expected;
    };
    // With speed 100 and size 2 the pushes fit 1.5 (1 - c) speed size along the normal: 0 for c =
    // 1, 300 for c = 0 and 600 for c = -1. So the fourth case expects -375 - 600 = -975 along x,
    // and the edge-on one -350 + 300 = -50 along y.
    const TCase cases[] = {
        {"at rest: gravity only", {0, 0, 0}, {0, 0, 1}, 2.0f, g},
        {"fresh: no flutter yet, gravity only", {v, 0, 0}, {1, 0, 0}, 0.0f, g},
        // Fluttering fully (age past two thirds of a second, under the cap K = 0.8425).
        {"normal along the motion (c = 1): drag 3.75, no lift",
         {v, 0, 0},
         {1, 0, 0},
         2.0f,
         g + D3DXVECTOR3(-3.75f * v, 0, 0)},
        {"normal against the motion (c = -1): drag and a push of 3 speed size along the normal",
         {v, 0, 0},
         {-1, 0, 0},
         2.0f,
         g + D3DXVECTOR3(-3.75f * v - 3.0f * v * size, 0, 0)},
        {"edge-on (c = 0): drag 1.25 and a push of 1.5 speed size along the normal",
         {v, 0, 0},
         {0, 1, 0},
         2.0f,
         g + D3DXVECTOR3(-1.25f * v, 1.5f * v * size, 0)},
    };
    const TConfettiRun run = MakeRun();
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TParticle before = Piece(c.vVel, c.vAxis, c.fAge);
        TParticle after = before;
        EXPECT_FALSE(StepConfettiPiece(after, run));
        ExpectNear(c.expected, Acceleration(before, after), 0.05f);
        EXPECT_FLOAT_EQ(before.m_fLife - kDt, after.m_fLife);
        // The age is capped before the step is added, so it can end above the cap: 2.0 becomes
        // 0.8425 + 0.025 = 0.8675, while 0 becomes 0.025.
        EXPECT_FLOAT_EQ(std::min(c.fAge, run.K) + kDt, after.m_fAge);
    }
}

TEST(ConfettiStep, WindsPushOnlyPiecesBehindTheirSourceWithinReach)
{
    // Blowing along +x from (0, 0) with reach 100: the wake lies at negative x.
    CConfettiWind wind;
    wind.Init(0.0f, 0.0f, 50.0f, 0.0f, 100.0f);
    struct TCase
    {
        const char* what;
        D3DXVECTOR3 vPos;
        float fPush;
    };
    // Half way to the reach half the strength is left: 50 x (1 - 50 / 100) = 25. That falloff
    // alone would give the full 50 at the source, so the source is a case of its own, with no
    // push.
    const TCase cases[] = {
        {"at the source", {0, 0, 0}, 0.0f},
        {"straight behind, half way", {-50, 0, 0}, 25.0f},
        {"at the reach", {-100, 0, 0}, 0.0f},
        {"in front", {50, 0, 0}, 0.0f},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // At rest and at age 0 the piece has neither drag nor flutter, so whatever comes on top of
        // gravity is the wind's.
        TParticle before = Piece(D3DXVECTOR3(), D3DXVECTOR3(0, 0, 1), 0.0f);
        before.m_vPos = c.vPos;
        TParticle after = before;
        StepConfettiPiece(after, MakeRun(kT, {wind}));
        ExpectNear(D3DXVECTOR3(c.fPush, -350.0f, 0.0f), Acceleration(before, after), 1e-2f);
    }
    // Five winds at half way: only the first four act.
    TParticle before = Piece(D3DXVECTOR3(), D3DXVECTOR3(0, 0, 1), 0.0f);
    before.m_vPos = D3DXVECTOR3(-50.0f, 0.0f, 0.0f);
    TParticle after = before;
    StepConfettiPiece(after, MakeRun(kT, {wind, wind, wind, wind, wind}));
    EXPECT_NEAR(100.0f, Acceleration(before, after).x, 1e-2f);
}

TEST(ConfettiStep, AWindOfNothingStillHasADirection)
{
    CConfettiWind wind;
    // A zero vector has no direction to normalise, so Init puts a push of 0.01 along +x in its
    // place; direction, strength and unit direction then agree with each other.
    wind.Init(1.0f, 2.0f, 0.0f, 0.0f, 10.0f);
    EXPECT_EQ(D3DXVECTOR3(0.01f, 0.0f, 0.0f), wind.m_vDir);
    EXPECT_EQ(0.01f, wind.m_fStrength);
    EXPECT_EQ(D3DXVECTOR3(1.0f, 0.0f, 0.0f), wind.m_vUnitDir);
}

TEST(ConfettiStep, AHaltedSceneChangesNothingAndSpentPiecesGoTheStepAfter)
{
    std::vector<TParticle> pieces = {Piece(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 0, 1), 1.0f),
                                     Piece(D3DXVECTOR3(4, 5, 6), D3DXVECTOR3(0, 1, 0), 1.0f)};
    pieces[0].m_fLife = -0.01f;
    const std::vector<TParticle> before = pieces;
    // With a step time of 0 even the spent piece stays: the end comes back as 2 and no byte
    // changes.
    EXPECT_EQ(2u, RunConfettiSimd(pieces.data(), 0, 2, MakeRun(0.0f)));
    EXPECT_EQ(0, std::memcmp(before.data(), pieces.data(), sizeof(TParticle) * 2));
    // The spent piece goes; the last one takes its place and is not moved again in the run.
    EXPECT_EQ(1u, RunConfettiSimd(pieces.data(), 0, 2, MakeRun()));
    // The piece moved into the gap must match its old record bit for bit; had it been stepped as
    // well, its life would already differ.
    EXPECT_EQ(0, std::memcmp(&before[1], &pieces[0], sizeof(TParticle)));
}

// Pieces in any state a game may give them: every speed, turn, age, size and life.
std::vector<TParticle> RandomPieces(int n)
{
    std::vector<TParticle> pieces(static_cast<std::size_t>(n));
    auto u = [] { return DCR_GetRandomUnit(); };
    for (TParticle& p : pieces)
    {
        p.m_vPos = D3DXVECTOR3(u() * 1920.0f, u() * 1080.0f, u() * 20.0f - 10.0f);
        p.m_fSize = 0.25f + 3.0f * u();
        const float fSpeed = u() < 0.1f ? 0.0f : u() * 1200.0f;
        const D3DXVECTOR3 d(u() - 0.5f, u() - 0.5f, u() - 0.5f);
        const float k = fSpeed / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z + 1e-6f);
        p.m_vVel = d * k;
        // Random bits can form a NaN or an infinity, which does no harm in a field the runs must
        // carry along unchanged.
        std::uint32_t bits = DCR_GetRandom32();
        std::memcpy(&p.m_fWeight, &bits, sizeof(bits));
        const D3DXVECTOR3 s(u() - 0.5f, u() - 0.5f, u() - 0.5f);
        p.m_vAxis = s * (1.0f / std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z + 1e-6f));
        p.m_dwFlags = DCR_GetRandom32();
        // With draws from 0 to 1 this gives -0.5 to 2.5, so about one piece in six starts spent
        // and has to be removed.
        p.m_fLife = u() * 3.0f - 0.5f;
        p.m_fAge = u() * 2.0f;
        p.m_nOwner = DCR_GetRandom32();
        p.m_Color = DCR_GetRandom32();
    }
    return pieces;
}

// Compares bytes because == fails for a NaN against itself and takes 0 and -0 as equal. Flags,
// owner and colour, read as floats, can hold such patterns too.
bool SameBits(const void* a, const void* b)
{
    return std::memcmp(a, b, sizeof(float)) == 0;
}

TEST(ConfettiStep, TheSimdRunGivesThePlainRunsResults)
{
    std::vector<CConfettiWind> winds(3);
    winds[0].Init(500.0f, 500.0f, 3000.0f, 0.0f, 400.0f);
    winds[1].Init(1500.0f, 300.0f, 0.0f, -2000.0f, 300.0f);
    winds[2].Init(900.0f, 900.0f, 0.0f, 0.0f, 250.0f);
    const TConfettiRun run = MakeRun(kT, winds);
    // Counts about the steps of four and eight together, and a long run with removals all along.
    for (int n : {1, 7, 8, 13, 16, 17, 24, 31, 1000})
    {
        SCOPED_TRACE(n);
        std::vector<TParticle> simd = RandomPieces(n);
        std::vector<TParticle> plain = simd;
        const std::uint32_t nEnd = RunConfettiSimd(simd.data(), 0, static_cast<std::uint32_t>(n), run);
        ASSERT_EQ(nEnd, RunConfettiScalar(plain.data(), 0, static_cast<std::uint32_t>(n), run));
        // Goes up to n and not to the returned end, so the slots left behind by removals must
        // agree as well.
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i)
        {
            const TParticle& a = simd[i];
            const TParticle& b = plain[i];
            // Reads a record as sixteen lanes of four bytes, which needs the fields to lie without
            // gaps in the order Piece sets them: lane 3 is the size, 12 the life, 13 the age, 14
            // the owner. Moving a field in TParticle means changing the lane test below.
            const float* pa = &a.m_vPos.x;
            const float* pb = &b.m_vPos.x;
            for (int k = 0; k < 16; ++k)
            {
                if (k % 4 == 3 || k >= 14)
                {
                    // Size, weight, flags, owner and colour: untouched, bit for bit.
                    EXPECT_TRUE(SameBits(pa + k, pb + k)) << "record " << i << " lane " << k;
                    continue;
                }
                // The tolerance is absolute up to 1 and relative above it: 0.001 for a life of
                // 0.5, but 1.92 for an x of 1920.
                EXPECT_NEAR(pb[k], pa[k], 1e-3f * std::max(1.0f, std::fabs(pb[k])))
                    << "record " << i << " lane " << k;
            }
        }
    }
}

} // namespace
