// The jelly image the drops' and bodies' final blend reads is worked out only over the screen
// rectangle their quads reach, read from the null device's log: the rectangle holds every
// quad of a cluster of drops, and a drop far away widens it to hold that drop too (the image itself is
// worked out only in the squares of it under some quad), while confetti and streaks far away, which
// the blend does not draw, leave it as it is frame after frame. Runs in the
// build folder, where Data/ is.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "platform/d3d9/D3D9TestHooks.h"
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
#include <memory>
#include <optional>
#include <vector>

namespace
{

constexpr int kClusterDrops = 100;
constexpr int kRow = 10;
constexpr float kSpacing = 20.0f;
constexpr float kDropSize = 6.0f;
// How far a drop's quad reaches from it, in sizes.
constexpr float kQuadReach = 2.0f;

class JellyImageRect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folders = std::make_unique<TSessionFolders>();
        TLevelShotOptions options;
        options.bNullDevice = true;
        m_Session = std::make_unique<CLevelShotSession>(options);
        ASSERT_TRUE(m_Session->IsReady());
        m_Session->RunUpdates(10);
    }

    CGameScene& Scene() { return *m_Session->Scene(); }
    IDirect3DDevice9* Device() { return m_Session->Device().GetDeviceWrapper()->GetD3DDevice(); }

    D3DXVECTOR3 InLevel(float fx, float fy)
    {
        const CGameScene& scene = Scene();
        return D3DXVECTOR3(scene.m_fLeft + (scene.m_fRight - scene.m_fLeft) * fx,
                           scene.m_fBottom + (scene.m_fTop - scene.m_fBottom) * fy, 0.0f);
    }

    // A long-lived record of the type at vAt, the size of a drop; null (a failure) on a full slice.
    TParticle* AddRecord(int nType, const D3DXVECTOR3& vAt)
    {
        CParticleSystem& particles = *Scene().m_pParticles;
        const int nIndex = particles.ReserveParticles(nType, 1);
        EXPECT_GE(nIndex, 0);
        if (nIndex < 0)
            return nullptr;
        TParticle& p = *particles.GetRecord(nIndex);
        p = TParticle{};
        p.m_vPos = vAt;
        p.m_fSize = kDropSize;
        p.m_fLife = 1000.0f;
        return &p;
    }

    void AddDrop(const D3DXVECTOR3& vAt)
    {
        TParticle* pDrop = AddRecord(PARTICLE_LIQUID, vAt);
        ASSERT_TRUE(pDrop);
        pDrop->m_fWeight = 1.0f;
        pDrop->m_dwFlags = 0x4u;
        pDrop->m_Color = 0xFF60B0FFu;
        m_Drops.push_back(vAt);
    }

    // A record of a type outside the final blend.
    void AddRecordOutsideTheBlend(int nType, const D3DXVECTOR3& vAt)
    {
        TParticle* p = AddRecord(nType, vAt);
        ASSERT_TRUE(p);
        p->m_vVel = D3DXVECTOR3(50.0f, 0.0f, 0.0f);
        p->m_vAxis = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
        p->m_Color = 0xFFFFFFFFu;
    }

    // The pixels a drop's quad covers, as seen through the scene's camera.
    RECT QuadOf(const D3DXVECTOR3& vAt)
    {
        const float reach = kDropSize * kQuadReach;
        D3DXVECTOR2 a;
        D3DXVECTOR2 b;
        EXPECT_TRUE(LevelPointToPixel(Scene(), D3DXVECTOR3(vAt.x - reach, vAt.y + reach, vAt.z), a));
        EXPECT_TRUE(LevelPointToPixel(Scene(), D3DXVECTOR3(vAt.x + reach, vAt.y - reach, vAt.z), b));
        return RECT{static_cast<LONG>(std::min(a.x, b.x)), static_cast<LONG>(std::min(a.y, b.y)),
                    static_cast<LONG>(std::max(a.x, b.x)), static_cast<LONG>(std::max(a.y, b.y))};
    }

    // The one rectangle the jelly image was worked out over in a frame drawn now. It is drawn once a
    // frame and never cleared: the draw writes every pixel of the rectangle, so a clear before it
    // would only be overwritten.
    std::optional<RECT> JellyRectOfAFrame()
    {
        D3D9TestClearDrawLog(Device());
        m_Session->DrawFrame();
        CParticleSystemRenderer* pRenderer = Scene().m_pParticles->GetRenderer();
        CBaseRenderTarget* pImage = pRenderer ? pRenderer->GetJellyImage() : nullptr;
        if (!pImage)
            return std::nullopt;
        auto* pSurface = D3DPtrOf<IDirect3DSurface9>(pImage->GetColorSurface());
        int nDraws = 0;
        for (UINT i = 0; i < D3D9TestDrawLogSize(Device()); ++i)
        {
            const D3D9DrawRecord& record = *D3D9TestDrawLogEntry(Device(), i);
            if (record.RenderTarget != pSurface)
                continue;
            EXPECT_NE(D3D9LogKind::Clear, record.Kind) << "the image is not cleared";
            if (record.Kind != D3D9LogKind::Clear)
                ++nDraws;
        }
        EXPECT_EQ(1, nDraws) << "the image is worked out once a frame";
        const D3DRECT& rect = pRenderer->GetJellyRect();
        if (rect.x2 <= rect.x1 || rect.y2 <= rect.y1)
            return std::nullopt;
        return RECT{rect.x1, rect.y1, rect.x2, rect.y2};
    }

    std::unique_ptr<TSessionFolders> m_Folders;
    std::unique_ptr<CLevelShotSession> m_Session;
    std::vector<D3DXVECTOR3> m_Drops;
};

bool Holds(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Whether every pixel of the rectangle lies in one of the rectangles.
bool Covers(const std::vector<D3DRECT>& rects, const RECT& inner)
{
    for (LONG y = inner.top; y < inner.bottom; ++y)
        for (LONG x = inner.left; x < inner.right; ++x)
            if (std::none_of(rects.begin(), rects.end(),
                             [&](const D3DRECT& r)
                             { return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2; }))
                return false;
    return true;
}

LONG AreaOf(const std::vector<D3DRECT>& rects)
{
    LONG area = 0;
    for (const D3DRECT& r : rects)
        area += (r.x2 - r.x1) * (r.y2 - r.y1);
    return area;
}

TEST_F(JellyImageRect, HoldsEveryDropsQuadAndGrowsForADropFarAway)
{
    const D3DXVECTOR3 vCluster = InLevel(0.4f, 0.6f);
    for (int i = 0; i < kClusterDrops; ++i)
        AddDrop(D3DXVECTOR3(vCluster.x + kSpacing * static_cast<float>(i % kRow),
                            vCluster.y - kSpacing * static_cast<float>(i / kRow), 0.0f));
    const std::optional<RECT> around = JellyRectOfAFrame();
    ASSERT_TRUE(around);
    for (const D3DXVECTOR3& vDrop : m_Drops)
        EXPECT_TRUE(Holds(*around, QuadOf(vDrop))) << vDrop.x << ", " << vDrop.y;

    const D3DXVECTOR3 vFar = InLevel(0.8f, 0.1f);
    ASSERT_FALSE(Holds(*around, QuadOf(vFar))) << "the far drop lies outside the cluster's rectangle";
    AddDrop(vFar);
    const std::optional<RECT> wide = JellyRectOfAFrame();
    ASSERT_TRUE(wide);
    EXPECT_TRUE(Holds(*wide, *around));
    EXPECT_TRUE(Holds(*wide, QuadOf(vFar)));
    // Inside the box, the image is worked out only around the quads, but under every one of them.
    const std::vector<D3DRECT>& rects = Scene().m_pParticles->GetRenderer()->GetJellyRects();
    for (const D3DXVECTOR3& vDrop : m_Drops)
        EXPECT_TRUE(Covers(rects, QuadOf(vDrop))) << vDrop.x << ", " << vDrop.y;
    const LONG boxArea = (wide->right - wide->left) * (wide->bottom - wide->top);
    EXPECT_LT(AreaOf(rects), boxArea / 2) << "the empty middle of the box is left alone";
}

TEST_F(JellyImageRect, RecordsTheBlendDoesNotDrawLeaveItAsItIs)
{
    const D3DXVECTOR3 vCluster = InLevel(0.4f, 0.6f);
    for (int i = 0; i < kRow; ++i)
        AddDrop(D3DXVECTOR3(vCluster.x + kSpacing * static_cast<float>(i), vCluster.y, 0.0f));
    const std::optional<RECT> around = JellyRectOfAFrame();
    ASSERT_TRUE(around);
    for (int nType : {PARTICLE_CONFETTI, PARTICLE_GLOW})
        AddRecordOutsideTheBlend(nType, InLevel(0.9f, 0.1f));
    // The first frame after they come, and the ones after the blend has met them.
    for (int nFrame = 0; nFrame < 3; ++nFrame)
    {
        SCOPED_TRACE(nFrame);
        const std::optional<RECT> worked = JellyRectOfAFrame();
        ASSERT_TRUE(worked);
        EXPECT_EQ(around->left, worked->left);
        EXPECT_EQ(around->top, worked->top);
        EXPECT_EQ(around->right, worked->right);
        EXPECT_EQ(around->bottom, worked->bottom);
    }
}

} // namespace
