#pragma once

#include "MergeFixture.h"

#include "powder/Round/GameRound.h"
#include "testkit/game/RecordingConfettiShape.h"
#include "testkit/game/RecordingGameManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Live groups in a stepped scene whose play area is the 1920 x 1080 level, for the loss bookkeeping:
// struck pieces, bombs, pickups and groups that leave the level. Besides the live-group fakes it
// runs a game manager with a confetti-shape table (empty until AddShapes).
class LossTest : public MergeTest
{
protected:
    static constexpr float kLevelWidth = 1920.0f;
    static constexpr float kLevelHeight = 1080.0f;

    void SetUp() override
    {
        MergeTest::SetUp();
        // After the scene: a scene made while a game runs reads the game's colour files.
        manager = std::make_unique<CRecordingGameManager>();
        Scene().m_fLeft = 0.0f;
        Scene().m_fRight = kLevelWidth;
        Scene().m_fBottom = 0.0f;
        Scene().m_fTop = kLevelHeight;
    }
    void TearDown() override
    {
        if (manager)
            manager->m_ConfettiShapes.Resize(0);
        // Before the scene: a scene released while a game runs empties the game's trophy list.
        manager.reset();
        MergeTest::TearDown();
        shapes.clear();
    }

    CPowderGroup* Drobble(float x, float y = kBaseY) { return world->AddDrobble(D3DXVECTOR2(x, y)); }
    CPowderGroup* Bomb(float x, float y = kBaseY) { return world->AddBomb(D3DXVECTOR2(x, y)); }
    CPowderGroup* Coin(float x, float y = kBaseY)
    {
        return world->AddShape(D3DXVECTOR2(x, y), JELLY_COIN, CCollisionScene::kShapeRing7);
    }

    float Now() { return Scene().m_fSceneTime; }
    // The powder ball is hit and its pop is past due.
    void HitAndDue(CPowderBall* pPowder)
    {
        pPowder->m_dwFlags |= POWDER_HIT;
        pPowder->m_fPopTime = Now() - 1.0f;
    }
    bool InScene(const CPowderGroup* pGroup)
    {
        return Scene().m_Groups.Find(const_cast<CPowderGroup*>(pGroup)) >= 0;
    }

    // The event's rounds: the current one is the last.
    void MakeLastRound()
    {
        Scene().m_Rounds.Add(new CGameRound());
        Scene().m_nCurrentRound = Scene().m_Rounds.GetSize() - 1;
    }

    // n recording shapes become the game's confetti-shape table.
    void AddShapes(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            shapes.push_back(std::make_unique<CRecordingConfettiShape>());
            manager->m_ConfettiShapes.Add(shapes.back().get());
        }
    }
    int ShapeEmissions() const
    {
        int n = 0;
        for (const auto& pShape : shapes)
            n += static_cast<int>(pShape->m_Emissions.size());
        return n;
    }

    // Particles thrown in three dimensions (the pop emitter's confetti) and in two (burst particles).
    int ShotsOf(bool b2D) const
    {
        int n = 0;
        for (const auto& shot : shots.m_Shots)
            n += shot.b2D == b2D ? 1 : 0;
        return n;
    }

    std::unique_ptr<CRecordingGameManager> manager;
    std::vector<std::unique_ptr<CRecordingConfettiShape>> shapes;
};
