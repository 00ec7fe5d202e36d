#pragma once

#include "SceneFixture.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/Stunt.h"
#include "testkit/game/RecordingGameManager.h"
#include "testkit/game/RecordingOverlays.h"
#include "testkit/game/RecordingScoringSeams.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <memory>

// A scene for the scoring rules: bodies are powder records placed by hand (no balls), each in a group
// of its own; the game manager, sounds, HUD, sprites, lines and digits are recorded. The combo window
// starts from its program-start value in every test.
class ScoringTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // After the scene: a scene made while a game runs reads the game's colour files.
        manager = std::make_unique<CRecordingGameManager>();
        scene->m_fLeft = 0.0f;
        scene->m_fRight = 1920.0f;
        scene->m_fBottom = 0.0f;
        scene->m_fTop = 1080.0f;
        hud = new CRecordingHUD();
        scene->m_pHUD = hud;
        gComboWindow = kInitialComboWindow;
    }
    void TearDown() override
    {
        DestroyBillboardManager();
        manager.reset();
        SceneTest::TearDown();
        gComboWindow = kInitialComboWindow;
    }

    CPowderBall* Body(const D3DXVECTOR2& vAt)
    {
        CPowderBall* pPowder = NewPowder();
        CPowderGroup* pGroup = NewGroup(JELLY_DROBBLE, GROUP_STATE_NORMAL, vAt);
        pPowder->m_vCenter = vAt;
        pPowder->m_pGroup = pGroup;
        pPowder->m_pHomeGroup = pGroup;
        pGroup->m_Powders.Add(pPowder);
        scene->m_Powders.Add(pPowder);
        return pPowder;
    }
    CScoreCombo& Tracker()
    {
        if (!scene->m_pStuntTracker)
            scene->m_pStuntTracker = new CScoreCombo();
        return *scene->m_pStuntTracker;
    }
    // A stunt event at a place of its own (not (0, 0), which would take its bodies' mean).
    static CStunt Event(int nType, const D3DXVECTOR2& vAt, float fTimeLeft = 5.0f)
    {
        CStunt stunt(nType, fTimeLeft);
        stunt.m_vPosition = vAt;
        return stunt;
    }
    void Pop(CPowderBall* pPowder, CPowderBall* pHitter = nullptr)
    {
        pPowder->m_pLastHitter = pHitter;
        Tracker().RegisterPop(pPowder);
    }

    CRecordingSoundPlayer sounds;
    CRecordingStuntSprites sprites;
    CRecordingStuntLines lines;
    CRecordingFloatingDigits digits;
    std::unique_ptr<CRecordingGameManager> manager;
    // Owned by the scene.
    CRecordingHUD* hud = nullptr;
};
