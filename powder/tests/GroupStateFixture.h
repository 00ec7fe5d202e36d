#pragma once

#include "LiveGroupFixture.h"

#include "powder/Physics/BasicBall.h"

#include <array>
#include <memory>
#include <vector>

// A live group that notes the bursts asked of it instead of bursting (the burst is built elsewhere);
// like a burst group it counts as broken afterwards.
class CBurstRecordingGroup final : public CPowderGroup
{
public:
    void Burst(int nFlag0, int nFlag1, int nFlag2, int nFlag3) override
    {
        m_Bursts.push_back({nFlag0, nFlag1, nFlag2, nFlag3});
        m_bBroken = 1;
    }

    std::vector<std::array<int, 4>> m_Bursts;
};

// Live groups put into the states after a mid-air action.
class GroupStateTest : public LiveGroupTest
{
protected:
    // The game's 8-ball Drobble in a group that records its bursts. The group outlives the scene, as
    // the collision scene's own groups do.
    CBurstRecordingGroup* AddRecordingDrobble(const D3DXVECTOR2& vCentre)
    {
        CPowderBall* pPowder = Scene().m_PowderPool.Allocate(1);
        pPowder->Reset();
        m_Recording.push_back(std::make_unique<CBurstRecordingGroup>());
        CBurstRecordingGroup* pGroup = m_Recording.back().get();
        pGroup->Reset();
        EXPECT_EQ(1, pPowder->BuildShapeInto(*pGroup, vCentre, D3DXVECTOR2(), JELLY_DROBBLE, 0, 0));
        Scene().RebuildBallList();
        pGroup->UpdateCenterAndVelocity();
        pGroup->CountPowderKinds();
        return pGroup;
    }

    // The powder ball of the donor group joins the group (the donor leaves the scene's list).
    void Join(CPowderGroup* pGroup, CPowderGroup* pDonor)
    {
        pGroup->AddPowderBall(pDonor->m_Powders[0]);
        Scene().m_Groups.Remove(pDonor);
        pGroup->CountPowderKinds();
        pGroup->UpdateCenterAndVelocity();
    }

    static void SetBallVelocities(CPowderGroup* pGroup, const D3DXVECTOR2& vVelocity)
    {
        for (CBasicBall* pBall : pGroup->m_Balls)
            pBall->m_vVel = vVelocity;
        pGroup->UpdateCenterAndVelocity();
    }

    static void ClearForces(CPowderGroup* pGroup)
    {
        for (CBasicBall* pBall : pGroup->m_Balls)
            pBall->m_vForce = D3DXVECTOR2(0.0f, 0.0f);
    }

    // Destroyed after the fixture has taken its scene down, as the collision scene does with its own.
    std::vector<std::unique_ptr<CBurstRecordingGroup>> m_Recording;
};
