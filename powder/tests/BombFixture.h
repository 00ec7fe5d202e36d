#pragma once

#include "SceneFixture.h"

#include "coreengine/math/Random.h"
#include "powder/Bombs/BombDetonationGroup.h"
#include "testkit/game/RecordingGameManager.h"
#include "testkit/game/RecordingOverlays.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A scene with a list of pending detonations and every neighbour of the chain detonation recorded:
// sounds, the game manager's crowd, combo video, profile and trophies, the sprite list and the level
// intro. Bombs are powder balls of their own (a chain may hold more than the scene's small pools).
class BombTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // After the scene: a scene made while a game runs reads the game's colour files.
        manager = std::make_unique<CRecordingGameManager>();
        scene->m_pBombGroups = new BombDetonationList();
        sprites = new CRecordingSpriteList();
        scene->m_pSprites = sprites;
        intro = new CRecordingLevelIntro();
        scene->m_pLevelIntro = intro;
    }
    void TearDown() override
    {
        ClearBombDetonationGroups(Pending());
        bombs.clear();
        // Before the scene: a scene released while a game runs empties the game's trophy list, and
        // one that removes its groups has the sprite list let go of them.
        manager.reset();
        if (scene->m_pSprites == sprites)
        {
            scene->m_pSprites = nullptr;
            delete sprites;
        }
        SceneTest::TearDown();
    }

    BombDetonationList& Pending() { return *scene->m_pBombGroups; }

    CPowderBall* Bomb(const D3DXVECTOR2& vCentre, CPowderGroup* pGroup = nullptr)
    {
        bombs.push_back(std::make_unique<CPowderBall>());
        CPowderBall* pBomb = bombs.back().get();
        pBomb->m_nJellyType = JELLY_BOMB;
        pBomb->m_vCenter = vCentre;
        pBomb->m_pGroup = pGroup;
        return pBomb;
    }

    // n bombs of one group lost in the same frame, side by side.
    std::vector<CPowderBall*> LoseTogether(int n, CPowderGroup* pGroup = nullptr)
    {
        std::vector<CPowderBall*> lost;
        for (int i = 0; i < n; ++i)
        {
            lost.push_back(Bomb(D3DXVECTOR2(10.0f * static_cast<float>(i), 100.0f), pGroup));
            AddBallToBombDetonationGroups(Pending(), lost.back());
        }
        return lost;
    }

    // Lets scene time pass and runs the pending detonations once.
    void RunDetonationsAfter(float fSeconds)
    {
        scene->m_fSceneTime += fSeconds;
        UpdateBombDetonationGroups(Pending());
    }

    // A copy of the free generator, to know the draws the code under test is about to take.
    static CMultiplyWithCarry MirrorOfFreeGenerator() { return CMultiplyWithCarry(DCR_GetRandomSeeds()); }
    static CMultiplyWithCarry MirrorOfCountedGenerator()
    {
        return CMultiplyWithCarry(DCR_GetCountedGenerator().SaveState());
    }
    static float NextUnit(CMultiplyWithCarry& mirror) { return RandomBitsToUnit(mirror.Next32()); }

    // The scene owns the sprite list and the intro.
    CRecordingSoundPlayer sounds;
    std::unique_ptr<CRecordingGameManager> manager;
    CRecordingSpriteList* sprites = nullptr;
    CRecordingLevelIntro* intro = nullptr;
    std::vector<std::unique_ptr<CPowderBall>> bombs;
};
