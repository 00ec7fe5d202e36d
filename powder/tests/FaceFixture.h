#pragma once

#include "powder/Effects/ClipOnPool.h"
#include "powder/Effects/JellyFace.h"
#include "powder/scenes/LatticeMesh.h"
#include "testkit/game/RecordingGameManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A level world with the game's faces and clip-ons served by a test game manager (no graphics device,
// no face media): bodies are meshed discs and capsules.
class FaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.ServeFaces();
        world = std::make_unique<CCollisionScene>(CCollisionScene::kLiveGroups);
    }
    void TearDown() override { world.reset(); }

    CGameScene& Scene() { return world->Scene(); }
    CPowderGroup* Disc(const D3DXVECTOR2& vCentre, float fRadius)
    {
        return AddMesh(*world, DiscMesh(vCentre, fRadius), JELLY_DROBBLE);
    }
    // A face fitted to the group; null when the face was given up.
    CJellyFace* FitFace(CPowderGroup* pGroup)
    {
        CJellyFace* pFace = manager.AllocateFace();
        if (!pFace)
            return nullptr;
        pGroup->m_pFace = pFace;
        return pFace->InitFromGroup(pGroup) ? pFace : nullptr;
    }

    // Declared first: the world gives its faces back to it.
    CRecordingGameManager manager;
    std::unique_ptr<CCollisionScene> world;
};

inline float Dot2(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.x + a.y * b.y;
}

inline D3DXVECTOR2 Turned(const D3DXVECTOR2& p, const D3DXVECTOR2& c, float fAngle)
{
    const D3DXVECTOR2 r = p - c;
    return c + D3DXVECTOR2(r.x * std::cos(fAngle) - r.y * std::sin(fAngle),
                           r.x * std::sin(fAngle) + r.y * std::cos(fAngle));
}
