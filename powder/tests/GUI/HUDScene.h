#pragma once

// A scene of one event type with the HUD of it, for the HUD's tests and benchmark: the level's data, a
// round, the stunt icons in flight, a floating camera and the round flow recorded. Clear it before the
// front end's world stops.

#include "powder/App/GameLevelData.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/tests/GUI/FlyingIcons.h"
#include "testkit/game/RecordingRoundFlowServices.h"

#include <memory>

class CHUDScene
{
public:
    CHUDScene() = default;
    ~CHUDScene() { ClearHUD(); }
    CHUDScene(const CHUDScene&) = delete;
    CHUDScene& operator=(const CHUDScene&) = delete;

    // A new scene of the event type (the level data's as set) and its HUD.
    void MakeHUD(int nType)
    {
        ClearHUD();
        scene = std::make_unique<CGameScene>();
        level.m_nTargetType = nType;
        scene->m_nGameMode = nType;
        scene->m_pLevelData = &level;
        scene->m_pSprites = &sprites;
        scene->m_pCamera = new CFloatingCamera();
        scene->m_pCamera->Update();
        hud = std::make_unique<CGameHUD>();
    }
    // The HUD and the scene go; the round and the sprites are not the scene's to delete.
    void ClearHUD()
    {
        hud.reset();
        if (scene)
        {
            scene->m_pCurrentRound = nullptr;
            scene->m_pSprites = nullptr;
        }
        scene.reset();
    }

    CGameLevelData level;
    CFlyingIcons sprites;
    CGameRound round;
    std::unique_ptr<CGameScene> scene;
    std::unique_ptr<CGameHUD> hud;
    CRecordingRoundFlowServices flow;
};
