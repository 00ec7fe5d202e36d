#pragma once

#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Scene/GameScene.h"

#include <gtest/gtest.h>

#include <memory>

// A scene with nothing loaded and small record pools, plus helpers that take records from them the
// way the spawner does.
class SceneTest : public ::testing::Test
{
protected:
    static constexpr int kPoolRecords = 16;

    void SetUp() override
    {
        scene = std::make_unique<CGameScene>();
        ASSERT_EQ(1, scene->m_PowderPool.Init(kPoolRecords, 1));
        ASSERT_EQ(1, scene->m_GroupPool.Init(kPoolRecords, 1));
    }
    void TearDown() override { scene.reset(); }

    CPowderBall* NewPowder(int nJellyType = JELLY_DROBBLE)
    {
        CPowderBall* pPowder = scene->m_PowderPool.Allocate(1);
        pPowder->Reset();
        pPowder->m_nJellyType = nJellyType;
        return pPowder;
    }

    // A group of the pool in the active list, as the scene holds it after spawning.
    CPowderGroup* NewGroup(int nJellyType, int nState = GROUP_STATE_NORMAL,
                           D3DXVECTOR2 vCentre = D3DXVECTOR2(), std::uint32_t dwSpecialPowders = 0)
    {
        CPowderGroup* pGroup = scene->m_GroupPool.Allocate(1);
        pGroup->Reset();
        pGroup->m_nJellyType = nJellyType;
        pGroup->m_nState = nState;
        pGroup->m_vCentre = vCentre;
        pGroup->m_dwNumSpecialPowders = dwSpecialPowders;
        scene->m_Groups.Add(pGroup);
        return pGroup;
    }

    std::unique_ptr<CGameScene> scene;
};
