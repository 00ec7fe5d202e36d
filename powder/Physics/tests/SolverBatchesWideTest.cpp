#include "powder/Physics/SolverBatchesWide.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/SpringViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

// Springs and area elements over a pool of balls, random ones and awkward ones (coincident balls, an
// edge just under and just over the degenerate length, zeros of both signs, infinities, NaNs). Each
// batch size is worked out by the wide kernels and by the baseline, and the batches must match bit for
// bit, so the baseline stays tested on machines whose processors choose the wide kernels. The springs
// are also read from a stream of copies, as the step reads them, with the same bits.
class SolverBatchesWide : public ::testing::Test
{
protected:
    static constexpr int kBalls = 40;

    void SetUp() override
    {
        const TWideSolverKernels wide = CWideSolverBatches::Supported();
        if (!wide.pfnSprings && !wide.pfnAreas && !wide.pfnStreamedSprings)
            GTEST_SKIP() << "this processor has no wide lanes";
        std::mt19937 random(11);
        std::uniform_real_distribution<float> place(-4.0f, 4.0f);
        const float kInf = std::numeric_limits<float>::infinity();
        const float kNaN = std::numeric_limits<float>::quiet_NaN();
        const float fEdge = std::sqrt(kDegenerateEdgeLengthSq);
        const D3DXVECTOR2 aOdd[] = {{0.0f, 0.0f},           {-0.0f, -0.0f}, {0.0f, 0.0f}, {fEdge, 0.0f},
                                    {0.0f, fEdge * 1.001f}, {kInf, 1.0f},   {kNaN, 0.0f}, {1e-30f, 0.0f}};
        for (int i = 0; i < kBalls; ++i)
        {
            CBasicBall& ball = balls[i];
            const bool bOdd = i < static_cast<int>(std::size(aOdd));
            ball.m_vPos = bOdd ? aOdd[i] : D3DXVECTOR2(place(random), place(random));
            ball.m_vVel = D3DXVECTOR2(place(random), i == 5 ? -kInf : place(random));
        }
        std::uniform_int_distribution<int> pick(0, kBalls - 1);
        // The odd balls meet each other often: one in three records takes its balls among them.
        auto pickBall = [&](int n) { return &balls[n % 3 == 0 ? pick(random) % 8 : pick(random)]; };
        for (int n = 0; n < kSolverBatch; ++n)
        {
            CBallSpring& spring = springs[n];
            spring.m_pBall0 = pickBall(n);
            spring.m_pBall1 = pickBall(n);
            spring.m_fK = place(random);
            spring.m_fD = place(random);
            spring.m_fRestLength = n % 7 == 0 ? 0.0f : place(random);
            apSprings[n] = &spring;
            const auto offsetOf = [&](const CBasicBall* pBall) {
                return static_cast<std::uint32_t>(static_cast<std::size_t>(pBall - balls.data()) *
                                                  sizeof(CBasicBall));
            };
            stream[n] = {spring.m_fK, spring.m_fD, spring.m_fRestLength, offsetOf(spring.m_pBall0),
                         offsetOf(spring.m_pBall1)};
            CBallAreaElement& element = elements[n];
            element.m_pBall0 = pickBall(n);
            element.m_pBall1 = pickBall(n);
            element.m_pBall2 = pickBall(n);
            element.m_fK = place(random);
            element.m_fRestArea = place(random);
            apElements[n] = &element;
        }
    }
    void TearDown() override { CWideSolverBatches::Set(CWideSolverBatches::Supported()); }

    // Bit for bit, except that any NaN matches any NaN: which NaN a product of two NaNs gives (its sign
    // and payload) follows the order of the operands, which the compiler may swap in either path.
    template <typename Batch> static bool SameBits(const Batch& a, const Batch& b)
    {
        static_assert(sizeof(Batch) % sizeof(float) == 0);
        for (std::size_t i = 0; i < sizeof(Batch); i += sizeof(float))
        {
            float fa = 0.0f;
            float fb = 0.0f;
            std::memcpy(&fa, reinterpret_cast<const char*>(&a) + i, sizeof(float));
            std::memcpy(&fb, reinterpret_cast<const char*>(&b) + i, sizeof(float));
            if (std::memcmp(&fa, &fb, sizeof(float)) != 0 && !(std::isnan(fa) && std::isnan(fb)))
                return false;
        }
        return true;
    }

    std::vector<CBasicBall> balls = std::vector<CBasicBall>(kBalls);
    std::vector<CBallSpring> springs = std::vector<CBallSpring>(kSolverBatch);
    std::vector<CBallAreaElement> elements = std::vector<CBallAreaElement>(kSolverBatch);
    CBallSpring* apSprings[kSolverBatch] = {};
    TStreamedSpring stream[kSolverBatch] = {};
    CBallAreaElement* apElements[kSolverBatch] = {};
};

// Every batch size, so that the lane groups end at every place and the rest goes to the narrower
// paths. The batches start out alike (all bits clear), and records past the count stay untouched.
TEST_F(SolverBatchesWide, ComputeTheBaselineBitsForEveryBatchSize)
{
    const TWideSolverKernels wide = CWideSolverBatches::Supported();
    for (int nCount = 0; nCount <= kSolverBatch; ++nCount)
    {
        SCOPED_TRACE(testing::Message() << nCount << " records");
        const TSpringStreamView streamed{stream, balls.data()};
        TSpringForceBatch springsBase{};
        TSpringForceBatch springsWide{};
        TSpringForceBatch streamedBase{};
        TSpringForceBatch streamedWide{};
        TAreaForceBatch areasBase{};
        TAreaForceBatch areasWide{};
        CWideSolverBatches::Set({});
        ComputeSpringForces(apSprings, nCount, springsBase);
        ComputeSpringForces(streamed, nCount, streamedBase);
        ComputeAreaForces(apElements, nCount, areasBase);
        CWideSolverBatches::Set(wide);
        ComputeSpringForces(apSprings, nCount, springsWide);
        ComputeSpringForces(streamed, nCount, streamedWide);
        ComputeAreaForces(apElements, nCount, areasWide);
        EXPECT_TRUE(SameBits(springsBase, springsWide));
        EXPECT_TRUE(SameBits(springsBase, streamedBase));
        EXPECT_TRUE(SameBits(springsBase, streamedWide));
        EXPECT_TRUE(SameBits(areasBase, areasWide));
    }
}

// The odd balls must reach the lanes: a batch with no NaN or no skipped edge would let a wrong compare
// through unseen.
TEST_F(SolverBatchesWide, TheRecordsHoldNaNsAndSkippedEdges)
{
    TSpringForceBatch springBatch{};
    TAreaForceBatch areaBatch{};
    ComputeSpringForces(apSprings, kSolverBatch, springBatch);
    ComputeAreaForces(apElements, kSolverBatch, areaBatch);
    int nNaN = 0;
    int nZero = 0;
    int nSkipped = 0;
    for (int i = 0; i < kSolverBatch; ++i)
    {
        nNaN += springBatch.afForce[2 * i] != springBatch.afForce[2 * i];
        nZero += springBatch.afForce[2 * i] == 0.0f;
        for (int e = 0; e < 3; ++e)
            nSkipped += (areaBatch.abEdges[i] & (1u << e)) == 0;
    }
    EXPECT_GT(nNaN, 0);
    EXPECT_GT(nZero, 0);
    EXPECT_GT(nSkipped, 0);
}

} // namespace
