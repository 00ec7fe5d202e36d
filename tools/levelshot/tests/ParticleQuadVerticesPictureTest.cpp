// Streaks drawn from their quads written out as plain vertices against the same frame drawn with one
// instance a streak, on OpenGL (llvmpipe under xvfb-run): every pass keeps its picture (at most 1 % of
// the pixels off by more than 4/255 in any channel; two sessions of the same frame differ by a few
// tenths of a percent in the passes that carry over from frame to frame, with or without the
// vertices), with streaks over the level and streaks reaching in from beyond the view's edges.
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/ParticleSystemRenderer.h"
#include "powder/Effects/ParticleTypes.h"
#include "powder/Scene/GameScene.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/LevelShotPicture.h"
#include "tools/levelshot/tests/ParticlePictureSession.h"
#include "tools/levelshot/tests/PictureShare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

struct TStreaksCase
{
    const char* pszName;
    // The grid of streaks, in shares of the level's width and height from its lower left corner.
    float fFrom;
    float fTo;
};

class ParticleQuadVerticesPicture : public ParticlePictureSession<TStreaksCase>
{
protected:
    // The passes of the second frame after the streaks came, in a session of its own: the first frame
    // draws them as quads, so the fill before the second writes them out when allowed to.
    std::vector<TPassPicture> PassesOfTheFrame(bool bQuadVertices)
    {
        std::vector<TPassPicture> passes;
        if (!StartSession())
            return passes;
        CParticleSystemRenderer& renderer = *m_Session->Scene()->m_pParticles->GetRenderer();
        renderer.SetQuadVertices(bQuadVertices);
        AddStreaks(GetParam());
        m_Session->RunUpdates(1);
        m_Session->DrawFrame();
        m_Session->RunUpdates(1);
        EXPECT_EQ(renderer.GetQuadVertices().QuadsOf(PARTICLE_GLOW) > 0, bQuadVertices);
        m_Session->DrawFrame();
        EXPECT_TRUE(ReadPassPictures(*m_Session, passes));
        m_Session.reset();
        return passes;
    }

    void AddStreaks(const TStreaksCase& c)
    {
        const CGameScene& scene = *m_Session->Scene();
        CParticleSystem& particles = *m_Session->Scene()->m_pParticles;
        const float w = scene.m_fRight - scene.m_fLeft;
        const float h = scene.m_fTop - scene.m_fBottom;
        constexpr int kSteps = 24;
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; j <= kSteps; ++j)
            {
                const int nIndex = particles.ReserveParticles(PARTICLE_GLOW, 1);
                ASSERT_GE(nIndex, 0);
                TParticle& streak = *particles.GetRecord(nIndex);
                streak = TParticle{};
                const float u = c.fFrom + (c.fTo - c.fFrom) * static_cast<float>(i) / kSteps;
                const float v = c.fFrom + (c.fTo - c.fFrom) * static_cast<float>(j) / kSteps;
                streak.m_vPos = D3DXVECTOR3(scene.m_fLeft + w * u, scene.m_fBottom + h * v, 0.0f);
                streak.m_fSize = 4.0f + static_cast<float>((i + j) % 5) * 2.0f;
                // Every direction and speed, some too slow to stretch past the size.
                streak.m_vVel = D3DXVECTOR3(static_cast<float>(i - kSteps / 2) * 60.0f,
                                            static_cast<float>(j - kSteps / 2) * 45.0f, 0.0f);
                streak.m_fWeight = 1.0f;
                streak.m_fLife = 1000.0f;
                streak.m_dwFlags = 0xC0000000u;
                streak.m_Color = 0xFFFFE0A0u - static_cast<unsigned>((i * 7 + j) % 16) * 0x10000000u;
            }
    }
};

TEST_P(ParticleQuadVerticesPicture, EveryPassKeepsThePictureOfInstances)
{
    const std::vector<TPassPicture> instanced = PassesOfTheFrame(false);
    const std::vector<TPassPicture> vertices = PassesOfTheFrame(true);
    ASSERT_EQ(instanced.size(), vertices.size());
    ASSERT_FALSE(instanced.empty());
    for (std::size_t i = 0; i < instanced.size(); ++i)
    {
        SCOPED_TRACE(instanced[i].name);
        EXPECT_LE(ShareOfPixelsOff(vertices[i].picture, instanced[i].picture, kPictureTolerance),
                  kLargestShareOff);
    }
}

INSTANTIATE_TEST_SUITE_P(Streaks, ParticleQuadVerticesPicture,
                         ::testing::Values(TStreaksCase{"OverTheLevel", 0.1f, 0.9f},
                                           TStreaksCase{"BeyondTheViewsEdges", -0.3f, 1.3f}),
                         [](const ::testing::TestParamInfo<TStreaksCase>& streaks)
                         { return streaks.param.pszName; });

} // namespace
