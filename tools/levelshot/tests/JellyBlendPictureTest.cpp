// The drops' final blend on OpenGL (llvmpipe under xvfb-run): each pixel of a drop's quad blends the
// jelly image's pixel at that very place over the scene behind it. Drops lying apart, so that one quad
// covers each pixel looked at: at a drop's middle the screen shows the jelly image's colour blended by
// its alpha over the scene copy; just outside its quad, the scene copy as it was. The jelly image
// itself stands on the height image at the same pixel: jelly where the height passes the edge, and
// clear where a drop was the frame before and is no longer.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/Effects/Particle.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Effects/ParticleSystemRenderer.h"
#include "powder/Effects/ParticleTypes.h"
#include "powder/Scene/GameScene.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/LevelShotPicture.h"
#include "tools/levelshot/tests/SessionFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

constexpr int kDrops = 8;
constexpr float kDropSize = 8.0f;
// How far a drop's quad reaches from it, in sizes.
constexpr float kQuadReach = 2.0f;
// Rounding of the 8-bit images and of the blend.
constexpr int kTolerance = 3;
// The jelly's edge: heights from kEdgeLow to kEdgeHigh fade from clear to whole.
constexpr float kEdgeLow = 0.15f;
constexpr float kEdgeHigh = 0.3f;
// The height read back rounded to 8 bits moves the steepest part of the edge by up to 5 levels.
constexpr int kEdgeTolerance = 6;
// Pixels of the jelly allowed further off than that.
constexpr double kOffShare = 0.01;

float Smoothstep(float lo, float hi, float x)
{
    const float t = std::clamp((x - lo) / (hi - lo), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

IDirect3DSurface9* SurfaceOf(CBaseRenderTarget* pTarget)
{
    CWGraphicsSurface* pSurface = pTarget ? pTarget->GetColorSurface() : nullptr;
    return pSurface ? D3DPtrOf<IDirect3DSurface9>(pSurface) : nullptr;
}

const std::uint8_t* PixelOf(const TSurfacePicture& picture, int x, int y)
{
    return &picture.rgba[(static_cast<std::size_t>(y) * picture.nWidth + static_cast<std::size_t>(x)) * 4];
}

// Calls visit(x, y) for every pixel the last final blend worked the jelly image out at.
template <typename Visit> void ForEachWorkedPixel(const CParticleSystemRenderer& renderer, Visit visit)
{
    for (const D3DRECT& rect : renderer.GetJellyRects())
        for (LONG y = rect.y1; y < rect.y2; ++y)
            for (LONG x = rect.x1; x < rect.x2; ++x)
                visit(x, y);
}

class JellyBlendPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (xvfb-run -a -s \"-screen 0 1280x720x24\")";
        m_Folders = std::make_unique<TSessionFolders>();
        TLevelShotOptions options;
        options.nDrobbles = 0;
        m_Session = std::make_unique<CLevelShotSession>(options);
        ASSERT_TRUE(m_Session->IsReady());
        m_Session->RunUpdates(10);
    }

    CGameScene& Scene() { return *m_Session->Scene(); }

    // A row of drops across the upper middle of the level, each quad clear of the next.
    std::vector<D3DXVECTOR3> AddDrops(float fSpacing = 1.0f)
    {
        CGameScene& scene = Scene();
        CParticleSystem& particles = *scene.m_pParticles;
        std::vector<D3DXVECTOR3> drops;
        const float y = scene.m_fBottom + (scene.m_fTop - scene.m_fBottom) * 0.62f;
        const float x0 = scene.m_fLeft + (scene.m_fRight - scene.m_fLeft) * 0.2f;
        const float step = (scene.m_fRight - scene.m_fLeft) * 0.6f / kDrops * fSpacing;
        for (int i = 0; i < kDrops; ++i)
        {
            const int nIndex = particles.ReserveParticles(PARTICLE_LIQUID, 1);
            EXPECT_GE(nIndex, 0);
            if (nIndex < 0)
                break;
            TParticle& drop = *particles.GetRecord(nIndex);
            drop = TParticle{};
            drop.m_vPos = D3DXVECTOR3(x0 + step * static_cast<float>(i), y, 0.0f);
            drop.m_fSize = kDropSize;
            drop.m_fWeight = 1.0f;
            drop.m_fLife = 1000.0f;
            drop.m_dwFlags = 0x4u;
            drop.m_Color = 0xFF60B0FFu;
            drops.push_back(drop.m_vPos);
        }
        return drops;
    }

    std::unique_ptr<TSessionFolders> m_Folders;
    std::unique_ptr<CLevelShotSession> m_Session;
};

TEST_F(JellyBlendPicture, EachDropBlendsTheJellyImageAtItsOwnPixels)
{
    const std::vector<D3DXVECTOR3> drops = AddDrops();
    ASSERT_EQ(kDrops, static_cast<int>(drops.size()));
    m_Session->DrawFrame();
    CParticleSystemRenderer* pRenderer = Scene().m_pParticles->GetRenderer();
    ASSERT_TRUE(pRenderer && pRenderer->GetJellyImage());
    CGraphicsDevice& device = m_Session->Device();
    TSurfacePicture jelly;
    TSurfacePicture copy;
    TSurfacePicture screen;
    ASSERT_TRUE(ReadSurfacePicture(device, SurfaceOf(pRenderer->GetJellyImage()), true, jelly));
    ASSERT_TRUE(ReadSurfacePicture(device, SurfaceOf(gGlobalGameManager->GetRenderTarget(GAME_RT_SCENE_COPY)),
                                   false, copy));
    ASSERT_TRUE(ReadBackBufferPicture(device, screen));
    ASSERT_EQ(screen.nWidth, jelly.nWidth);
    ASSERT_EQ(screen.nHeight, jelly.nHeight);
    ASSERT_EQ(screen.nWidth, copy.nWidth);

    for (const D3DXVECTOR3& vDrop : drops)
    {
        SCOPED_TRACE(::testing::Message() << "drop at " << vDrop.x << ", " << vDrop.y);
        D3DXVECTOR2 middle;
        D3DXVECTOR2 outside;
        ASSERT_TRUE(LevelPointToPixel(Scene(), vDrop, middle));
        const D3DXVECTOR3 vBeyond(vDrop.x + kDropSize * kQuadReach * 1.5f, vDrop.y, vDrop.z);
        ASSERT_TRUE(LevelPointToPixel(Scene(), vBeyond, outside));
        const int x = static_cast<int>(middle.x);
        const int y = static_cast<int>(middle.y);
        ASSERT_TRUE(x >= 0 && y >= 0 && x < static_cast<int>(screen.nWidth) &&
                    y < static_cast<int>(screen.nHeight));
        const std::uint8_t* j = PixelOf(jelly, x, y);
        const std::uint8_t* behind = PixelOf(copy, x, y);
        const std::uint8_t* shown = PixelOf(screen, x, y);
        ASSERT_GT(j[3], 128) << "a drop's middle is jelly";
        const float a = static_cast<float>(j[3]) / 255.0f;
        for (int c = 0; c < 3; ++c)
        {
            const float expected = static_cast<float>(j[c]) * a + static_cast<float>(behind[c]) * (1.0f - a);
            EXPECT_NEAR(expected, static_cast<float>(shown[c]), kTolerance) << "channel " << c;
        }
        const int ox = static_cast<int>(outside.x);
        const std::uint8_t* clear = PixelOf(screen, ox, y);
        const std::uint8_t* clearBehind = PixelOf(copy, ox, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(static_cast<float>(clearBehind[c]), static_cast<float>(clear[c]), kTolerance)
                << "beyond the quad, channel " << c;
    }
}

// Drops close enough to run together, so that the edges and the slopes between them are in the picture.
TEST_F(JellyBlendPicture, TheJellyImageStandsOnTheHeightAtItsOwnPixels)
{
    ASSERT_EQ(kDrops, static_cast<int>(AddDrops(0.04f).size()));
    m_Session->DrawFrame();
    CParticleSystemRenderer* pRenderer = Scene().m_pParticles->GetRenderer();
    ASSERT_TRUE(pRenderer && pRenderer->GetJellyImage());
    TSurfacePicture jelly;
    TSurfacePicture height;
    ASSERT_TRUE(ReadSurfacePicture(m_Session->Device(), SurfaceOf(pRenderer->GetJellyImage()), true, jelly));
    ASSERT_TRUE(ReadSurfacePicture(m_Session->Device(), SurfaceOf(Scene().m_pHeightTarget), true, height));
    // Letterboxed, the height image is not the screen's size and the jelly reads it filtered, through
    // the view: this looks at the screen sizes where the two images line up pixel for pixel.
    if (jelly.nWidth != height.nWidth || jelly.nHeight != height.nHeight)
        GTEST_SKIP() << "the height image (" << height.nWidth << " x " << height.nHeight
                     << ") is not the screen's size (" << jelly.nWidth << " x " << jelly.nHeight << ")";
    int nJelly = 0;
    int nOff = 0;
    ForEachWorkedPixel(*pRenderer,
                       [&](LONG x, LONG y)
                       {
                           const float h = static_cast<float>(PixelOf(height, x, y)[3]) / 255.0f;
                           const int expected =
                               static_cast<int>(std::lround(Smoothstep(kEdgeLow, kEdgeHigh, h) * 255.0f));
                           const int shown = PixelOf(jelly, x, y)[3];
                           if (expected == 0 && shown == 0)
                               return;
                           ++nJelly;
                           nOff += std::abs(expected - shown) > kEdgeTolerance ? 1 : 0;
                       });
    EXPECT_GT(nJelly, 500) << "the drops make jelly";
    EXPECT_LE(nOff, static_cast<int>(kOffShare * nJelly)) << nOff << " of " << nJelly << " jelly pixels";
}

// Where a drop was the frame before and is no longer, every pixel of the image the blend reads is
// clear, not what the earlier frame left there.
TEST_F(JellyBlendPicture, AJellyPixelADropLeftReadsClearTheNextFrame)
{
    ASSERT_EQ(kDrops, static_cast<int>(AddDrops().size()));
    m_Session->DrawFrame();
    CParticleSystem& particles = *Scene().m_pParticles;
    CParticleSystemRenderer* pRenderer = particles.GetRenderer();
    ASSERT_TRUE(pRenderer && pRenderer->GetJellyImage());
    TSurfacePicture before;
    ASSERT_TRUE(ReadSurfacePicture(m_Session->Device(), SurfaceOf(pRenderer->GetJellyImage()), true, before));
    // Each drop moves up by most of its quad: its old middle still lies under its quad, its jelly
    // does not.
    const CBaseParticleType& liquid = particles.GetSlice(PARTICLE_LIQUID);
    for (std::uint32_t i = liquid.m_nFirst; i < liquid.m_nLiveEnd; ++i)
        particles.GetRecord(static_cast<int>(i))->m_vPos.y += kDropSize * kQuadReach * 0.9f;
    m_Session->DrawFrame();
    TSurfacePicture jelly;
    TSurfacePicture height;
    ASSERT_TRUE(ReadSurfacePicture(m_Session->Device(), SurfaceOf(pRenderer->GetJellyImage()), true, jelly));
    ASSERT_TRUE(ReadSurfacePicture(m_Session->Device(), SurfaceOf(Scene().m_pHeightTarget), true, height));
    if (jelly.nWidth != height.nWidth || jelly.nHeight != height.nHeight)
        GTEST_SKIP() << "the height image is not the screen's size";
    int nLeft = 0;
    int nStale = 0;
    ForEachWorkedPixel(*pRenderer,
                       [&](LONG x, LONG y)
                       {
                           const float h = static_cast<float>(PixelOf(height, x, y)[3]) / 255.0f;
                           if (PixelOf(before, x, y)[3] == 0 || h >= kEdgeLow)
                               return;
                           ++nLeft;
                           const std::uint8_t* j = PixelOf(jelly, x, y);
                           nStale += (j[0] | j[1] | j[2] | j[3]) != 0 ? 1 : 0;
                       });
    EXPECT_GT(nLeft, 100) << "the drops leave jelly pixels the blend reads";
    EXPECT_EQ(0, nStale) << nStale << " of " << nLeft << " pixels the drops left keep their jelly";
}

} // namespace
