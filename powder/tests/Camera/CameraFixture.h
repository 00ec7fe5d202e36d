#pragma once

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "powder/App/GameManager.h"
#include "powder/Effects/CameraFocusSprite.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameMode.h"
#include "powder/scenes/CollisionScene.h"

#include <gtest/gtest.h>

#include <memory>

// The camera with its insides in reach: tests put the eye and read the shakes directly.
class CTestCamera final : public CFloatingCamera
{
public:
    void PutEye(const D3DXVECTOR3& v) { m_vEye = v; }
    void PutDefaultPosition(const D3DXVECTOR3& v) { m_vDefaultPos = v; }
    DynArray<CamShake>& Shakes() { return m_Shakes; }
    const D3DXVECTOR3& Eye() const { return m_vEye; }
    const D3DXVECTOR3& EyeVelocity() const { return m_vEyeVelocity; }
};

// A sprite the camera orbits, with the life and fade time the test sets.
class CFakeFocusSprite final : public ICameraFocusSprite
{
public:
    D3DXVECTOR3 GetFocusPosition() const override { return m_vPosition; }
    int GetFocusKind() const override { return m_nKind; }
    float GetRemainingLife() const override { return m_fLife; }
    float GetFadeOutTime() const override { return m_fFade; }

    D3DXVECTOR3 m_vPosition{900.0f, 500.0f, 0.0f};
    int m_nKind = 1;
    float m_fLife = 3.0f;
    float m_fFade = 0.5f;
};

// A level for the camera: the bare game manager with a 1280 x 720 viewport, a scene of live groups
// whose background and main layer are the 1920 x 1080 level picture (the play area), one round that
// is the last and has no targets, Master Shots (no intro zoom), and the camera. Frames() runs camera
// updates with the scene's clock moving as the game's would.
class CameraTest : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        gGlobalGameManager = &m_Manager;
        m_Manager.m_Viewport = D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f};
        m_World = std::make_unique<CCollisionScene>(CCollisionScene::kLiveGroups);
        CGameScene& scene = Scene();
        const D3DXVECTOR3 vCentre(960.0f, 540.0f, -5.0f);
        const D3DXVECTOR3 vHalf(960.0f, 540.0f, 0.0f);
        scene.m_Layers.Add(new CGraphicsLayer(vCentre, vHalf));
        scene.m_Layers.Add(new CGraphicsLayer(vCentre, vHalf));
        scene.m_nGameMode = GAME_MODE_MASTER_SHOTS;
        scene.m_Rounds.Add(new CGameRound());
        m_pCamera = new CTestCamera();
        scene.m_pCamera = m_pCamera;
    }
    void TearDown() override
    {
        m_World.reset();
        gGlobalGameManager = nullptr;
    }

    CGameScene& Scene() { return m_World->Scene(); }
    CTestCamera& Camera() { return *m_pCamera; }

    void Frames(int nFrames)
    {
        for (int i = 0; i < nFrames; ++i)
        {
            Scene().m_fSceneTime += Scene().GetStepTime();
            m_pCamera->Update();
        }
    }
    void Seconds(float fSeconds) { Frames(static_cast<int>(fSeconds * 60.0f + 0.5f)); }

    // A Drobble of the colour whose centre is at the point.
    CPowderGroup* GroupAt(const D3DXVECTOR2& vCentre, int nColour = 0)
    {
        CPowderGroup* pGroup = m_World->AddDrobble(vCentre);
        for (CPowderBall* pPowder : pGroup->m_Powders)
            pPowder->m_nColorID = nColour;
        pGroup->m_vCentre = vCentre;
        return pGroup;
    }

    CGameManager m_Manager;
    std::unique_ptr<CCollisionScene> m_World;
    // Owned by the scene.
    CTestCamera* m_pCamera = nullptr;
};
