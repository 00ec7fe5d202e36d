// The particles drawn as point sprites against the same frame drawn with every particle as a quad, on
// OpenGL (llvmpipe under xvfb-run): every pass keeps its picture (at most 1 % of the pixels off by
// more than 4/255 in any channel) with drops over the level, drops reaching in from beyond the view's
// edges (whose centres lie outside it), and a drop too large for the driver's largest point among
// them.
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
#include <string>
#include <vector>

namespace
{

struct TDropsCase
{
    const char* pszName;
    // The grid of drops, in shares of the level's width and height from its lower left corner.
    float fFrom;
    float fTo;
    float fSize;
    // One more drop this large in the middle (0: none).
    float fLargeSize;
};

class ParticlePointsPicture : public ParticlePictureSession<TDropsCase>
{
protected:
    // The passes of the same frame of a session of their own (the paint and the glow carry over from
    // frame to frame), the particles drawn as points or every one as a quad.
    std::vector<TPassPicture> PassesOfTheFrame(bool bPoints)
    {
        std::vector<TPassPicture> passes;
        if (!StartSession())
            return passes;
        AddDrops(GetParam());
        m_Session->Scene()->m_pParticles->GetRenderer()->SetPointSprites(bPoints);
        m_Session->DrawFrame();
        EXPECT_TRUE(ReadPassPictures(*m_Session, passes));
        m_Session.reset();
        return passes;
    }

    void AddDrop(float x, float y, float fSize)
    {
        CParticleSystem& particles = *m_Session->Scene()->m_pParticles;
        const int nIndex = particles.ReserveParticles(PARTICLE_LIQUID, 1);
        ASSERT_GE(nIndex, 0);
        TParticle& drop = *particles.GetRecord(nIndex);
        drop = TParticle{};
        drop.m_vPos = D3DXVECTOR3(x, y, 0.0f);
        drop.m_fSize = fSize;
        drop.m_fWeight = 1.0f;
        drop.m_fLife = 1000.0f;
        drop.m_dwFlags = 0x4u;
        drop.m_Color = 0xFF60B0FFu;
    }

    void AddDrops(const TDropsCase& c)
    {
        const CGameScene& scene = *m_Session->Scene();
        const float w = scene.m_fRight - scene.m_fLeft;
        const float h = scene.m_fTop - scene.m_fBottom;
        constexpr int kSteps = 12;
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; j <= kSteps; ++j)
            {
                const float u = c.fFrom + (c.fTo - c.fFrom) * static_cast<float>(i) / kSteps;
                const float v = c.fFrom + (c.fTo - c.fFrom) * static_cast<float>(j) / kSteps;
                AddDrop(scene.m_fLeft + w * u, scene.m_fBottom + h * v, c.fSize);
            }
        if (c.fLargeSize > 0.0f)
            AddDrop(scene.m_fLeft + w * 0.5f, scene.m_fBottom + h * 0.5f, c.fLargeSize);
    }
};

TEST_P(ParticlePointsPicture, EveryPassKeepsThePictureOfQuads)
{
    const std::vector<TPassPicture> quads = PassesOfTheFrame(false);
    const std::vector<TPassPicture> points = PassesOfTheFrame(true);
    ASSERT_EQ(quads.size(), points.size());
    ASSERT_FALSE(quads.empty());
    for (std::size_t i = 0; i < quads.size(); ++i)
    {
        SCOPED_TRACE(quads[i].name);
        EXPECT_LE(ShareOfPixelsOff(points[i].picture, quads[i].picture, kPictureTolerance), kLargestShareOff);
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, ParticlePointsPicture,
                         ::testing::Values(TDropsCase{"OverTheLevel", 0.1f, 0.9f, 6.0f, 0.0f},
                                           TDropsCase{"BeyondTheViewsEdges", -0.3f, 1.3f, 12.0f, 0.0f},
                                           TDropsCase{"OneLargerThanTheLargestPoint", 0.1f, 0.9f, 6.0f,
                                                      90.0f}),
                         [](const ::testing::TestParamInfo<TDropsCase>& drops)
                         { return drops.param.pszName; });

} // namespace
