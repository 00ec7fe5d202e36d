#pragma once

#include "powder/Effects/ParticleSystem.h"
#include "powder/scenes/CollisionScene.h"
#include "testkit/game/RecordingCamera.h"
#include "testkit/game/RecordingEmitterRunner.h"
#include "testkit/game/RecordingFace.h"
#include "testkit/game/RecordingParticleEmission.h"
#include "testkit/game/RecordingSoundPlayer.h"
#include "testkit/game/RecordingStuntFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

inline bool IsFinite(const D3DXVECTOR2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

inline float Length(const D3DXVECTOR2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A stepped scene whose bodies are the game's own groups, with every seam a group calls recorded:
// sounds and held voices, the camera (owned by the scene), emitter runs, single particles and the
// stunt feed. A face is put on a group with GiveFace and taken off again before the scene goes.
class LiveGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world = std::make_unique<CCollisionScene>(CCollisionScene::kLiveGroups);
        camera = new CRecordingCamera();
        Scene().m_pCamera = camera;
        Scene().m_pStuntFeed = &stunts;
        Scene().m_pParticles->m_pEmitterRunner = &emitters;
        Scene().m_pParticles->m_pEmission = &shots;
    }
    void TearDown() override
    {
        for (CPowderGroup* pGroup : Scene().m_Groups)
        {
            if (pGroup->m_pFace == &face)
                pGroup->m_pFace = nullptr;
        }
        Scene().m_pParticles->m_pEmitterRunner = nullptr;
        Scene().m_pParticles->m_pEmission = nullptr;
        Scene().m_pStuntFeed = nullptr;
        world.reset();
    }

    CGameScene& Scene() { return world->Scene(); }
    void GiveFace(CPowderGroup* pGroup) { pGroup->m_pFace = &face; }

    // Declared first: the scene's groups may still hold voices when the scene goes.
    CRecordingSoundPlayer sounds;
    CRecordingEmitterRunner emitters;
    CRecordingParticleEmission shots;
    CRecordingStuntFeed stunts;
    CRecordingFace face;
    std::unique_ptr<CCollisionScene> world;
    // Owned by the scene.
    CRecordingCamera* camera = nullptr;
};
