#pragma once

#include "LiveGroupFixture.h"

#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PowderPhysics.h"

#include <utility>
#include <vector>

// Live groups built as 2 x 2 grid bodies (balls of radius 2.5, 5 apart, counter-clockwise elements),
// laid side by side so that the right column of one faces the left column of the next. Ball (row,
// column) of a body: row 0 is the lower one.
class MergeTest : public LiveGroupTest
{
protected:
    static constexpr int kSide = 2;
    static constexpr float kSpacing = 5.0f;
    // Centre distance of the facing balls of two bodies that press slightly into each other.
    static constexpr float kTouching = 4.9f;
    static constexpr float kBaseX = 100.0f;
    static constexpr float kBaseY = 100.0f;

    // A body whose left column lies fGap to the right of the right column of a body at x.
    static float NextX(float x, float fGap = kTouching) { return x + kSpacing + fGap; }

    CPowderGroup* Body(float x, float y = kBaseY, int nJellyType = JELLY_DROBBLE, int nColor = 0)
    {
        CPowderGroup* pGroup = world->AddGridBody(D3DXVECTOR2(x, y), nJellyType, kSide, kSide);
        pGroup->m_Powders[0]->m_nColorID = nColor;
        return pGroup;
    }
    // A row of touching bodies starting at the base point.
    std::vector<CPowderGroup*> Row(int n, int nJellyType = JELLY_DROBBLE)
    {
        std::vector<CPowderGroup*> bodies;
        float x = kBaseX;
        for (int i = 0; i < n; ++i, x = NextX(x))
            bodies.push_back(Body(x, kBaseY, nJellyType));
        return bodies;
    }

public:
    static CPowderBall* PowderOf(const CPowderGroup* pGroup, int nIndex = 0)
    {
        return pGroup->m_Powders[nIndex];
    }
    static CBasicBall* BallOf(const CPowderBall* pPowder, int nRow, int nColumn)
    {
        return pPowder->m_Balls[nRow * kSide + nColumn];
    }
    // The balls a merge of the bodies joins first: the lower right one of the left body and the lower
    // left one of the right body; and the far pair above them.
    static CBasicBall* LowerRight(const CPowderBall* pPowder) { return BallOf(pPowder, 0, 1); }
    static CBasicBall* LowerLeft(const CPowderBall* pPowder) { return BallOf(pPowder, 0, 0); }
    static CBasicBall* UpperRight(const CPowderBall* pPowder) { return BallOf(pPowder, 1, 1); }
    static CBasicBall* UpperLeft(const CPowderBall* pPowder) { return BallOf(pPowder, 1, 0); }

protected:
    // Joins the facing sides of the left and right bodies (which must touch) through the group of the
    // left one.
    static void Join(const CPowderBall* pLeft, const CPowderBall* pRight)
    {
        pLeft->m_pGroup->MergeOnContact(LowerRight(pLeft), LowerLeft(pRight));
    }

    CPowderPhysics& Physics() { return *Scene().m_pPhysics; }
    int SpringsUsed() { return Physics().m_SpringPool.GetUsedCount(); }
    int ElementsUsed() { return Physics().m_ElementPool.GetUsedCount(); }

    static bool IsMarked(const CBasicBall* pBall)
    {
        return (pBall->m_dwBallFlags & kBallFlagAttachment) != 0;
    }
    static bool Holds(const CPowderGroup* pGroup, const CPowderBall* pPowder)
    {
        return pGroup->m_Powders.Find(const_cast<CPowderBall*>(pPowder)) >= 0;
    }

    // The group's counts follow its lists, its balls are padded and every powder ball points back.
    static void ExpectConsistent(const CPowderGroup* pGroup)
    {
        EXPECT_EQ(static_cast<std::uint32_t>(pGroup->m_Powders.GetSize()), pGroup->m_dwNumPowders);
        EXPECT_EQ(static_cast<std::uint32_t>(pGroup->m_Balls.GetSize()), pGroup->m_dwNumBalls);
        EXPECT_EQ(static_cast<std::uint32_t>(pGroup->m_Springs.GetSize()), pGroup->m_dwNumSprings);
        EXPECT_EQ(static_cast<std::uint32_t>(pGroup->m_Elements.GetSize()), pGroup->m_dwNumElements);
        int nBalls = 0;
        float fMass = 0.0f;
        for (const CPowderBall* pPowder : pGroup->m_Powders)
        {
            EXPECT_EQ(pGroup, pPowder->m_pGroup);
            nBalls += pPowder->m_Balls.GetSize();
            for (const CBasicBall* pBall : pPowder->m_Balls)
                fMass += pBall->m_fMass;
        }
        EXPECT_EQ(nBalls, pGroup->m_Balls.GetSize());
        EXPECT_NEAR(fMass, pGroup->m_fMass, 1e-3f * (1.0f + fMass));
        EXPECT_EQ(2 * pGroup->m_Attachments.GetSize(), pGroup->m_AttachSprings.GetSize());
        if (!pGroup->m_Balls.IsEmpty())
        {
            EXPECT_EQ(pGroup->m_Balls[pGroup->m_Balls.GetSize() - 1],
                      pGroup->m_Balls.GetData()[pGroup->m_Balls.GetSize()])
                << "the ball list stays padded";
        }
    }

    // Takes every free record of the pool until it is dry; Release gives them back.
    template <typename T> struct TDrainedPool
    {
        explicit TDrainedPool(CBlockPool<T>& pool) : m_Pool(pool)
        {
            while (T* pRecord = pool.Allocate(1))
                m_Taken.push_back(pRecord);
        }
        ~TDrainedPool()
        {
            for (T* pRecord : m_Taken)
                m_Pool.Free(pRecord, 1);
        }
        TDrainedPool(const TDrainedPool&) = delete;
        TDrainedPool& operator=(const TDrainedPool&) = delete;

        CBlockPool<T>& m_Pool;
        std::vector<T*> m_Taken;
    };
};
