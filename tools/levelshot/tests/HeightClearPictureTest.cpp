// The height image is cleared only in the squares the last frame's height pass drew in. On OpenGL
// (llvmpipe under xvfb-run), with Drobbles that wear faces and props (grown here to reach far past the
// bodies' quads): every pixel a frame's height pass raised lies in the squares it recorded, so the
// next frame's clear of those squares leaves the whole image clear; and where the Drobbles were the
// frame before and are no longer, nothing of them is left. Runs in the build folder, where Data/ is.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/Screen/SurfacePicture.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Scene/GameScene.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/tests/SessionFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Updates between the two frames: the dropped Drobbles fall clear of much of where they were.
constexpr int kUpdatesBetween = 30;
constexpr float kPropGrowth = 4.0f;

IDirect3DSurface9* SurfaceOf(CBaseRenderTarget* pTarget)
{
    CWGraphicsSurface* pSurface = pTarget ? pTarget->GetColorSurface() : nullptr;
    return pSurface ? D3DPtrOf<IDirect3DSurface9>(pSurface) : nullptr;
}

bool IsSet(const TSurfacePicture& picture, unsigned x, unsigned y)
{
    const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.nWidth + x) * 4];
    return (p[0] | p[1] | p[2] | p[3]) != 0;
}

bool Holds(const std::vector<D3DRECT>& rects, unsigned x, unsigned y)
{
    const auto px = static_cast<LONG>(x);
    const auto py = static_cast<LONG>(y);
    for (const D3DRECT& r : rects)
    {
        if (px >= r.x1 && px < r.x2 && py >= r.y1 && py < r.y2)
            return true;
    }
    return false;
}

class HeightClearPicture : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (xvfb-run -a -s \"-screen 0 1280x720x24\")";
        m_Folders = std::make_unique<TSessionFolders>();
        TLevelShotOptions options;
        options.mapName = std::string(GetParam()) + ".XML";
        options.nDrobbles = 6;
        options.nUpdates = 0;
        m_Session = std::make_unique<CLevelShotSession>(options);
        ASSERT_TRUE(m_Session->IsReady());
        m_Session->RunUpdates(2);
    }

    CGameScene& Scene() { return *m_Session->Scene(); }

    // A frame with every prop grown to four times its size, so that the props reach far past the
    // bodies' quads.
    TSurfacePicture HeightOfAFrame()
    {
        ForEachProp(
            [](CJellyClipOn& prop)
            {
                prop.m_fWidth *= kPropGrowth;
                prop.m_fHeight *= kPropGrowth;
            });
        m_Session->DrawFrame();
        ForEachProp(
            [](CJellyClipOn& prop)
            {
                prop.m_fWidth /= kPropGrowth;
                prop.m_fHeight /= kPropGrowth;
            });
        TSurfacePicture height;
        EXPECT_TRUE(
            ReadSurfacePicture(m_Session->Device(), SurfaceOf(Scene().m_pHeightTarget), true, height));
        return height;
    }

    template <typename Visit> void ForEachProp(Visit visit)
    {
        for (int i = 0; i < Scene().m_Groups.GetSize(); ++i)
        {
            CJellyFace* pFace = Scene().m_Groups[i]->m_pFace;
            if (!pFace)
                continue;
            for (TFacePropPlacement& prop : pFace->m_Props)
            {
                if (prop.pClipOn)
                    visit(*prop.pClipOn);
            }
        }
    }

    int PropCount()
    {
        int nProps = 0;
        ForEachProp([&](CJellyClipOn&) { ++nProps; });
        return nProps;
    }

    std::unique_ptr<TSessionFolders> m_Folders;
    std::unique_ptr<CLevelShotSession> m_Session;
};

TEST_P(HeightClearPicture, NothingIsLeftWhereTheBodiesAndPropsWere)
{
    const TSurfacePicture before = HeightOfAFrame();
    m_Session->RunUpdates(kUpdatesBetween);
    const TSurfacePicture after = HeightOfAFrame();
    ASSERT_EQ(before.rgba.size(), after.rgba.size());
    const std::vector<D3DRECT> drawn = Scene().m_HeightDrawn.DrawnRects();
    std::size_t nRaised = 0;
    std::size_t nOutside = 0;
    std::size_t nLeft = 0;
    std::size_t nStale = 0;
    for (unsigned y = 0; y < after.nHeight; ++y)
        for (unsigned x = 0; x < after.nWidth; ++x)
        {
            const bool bDrawnNow = Holds(drawn, x, y);
            nRaised += IsSet(after, x, y) ? 1 : 0;
            nOutside += IsSet(after, x, y) && !bDrawnNow ? 1 : 0;
            if (!IsSet(before, x, y) || bDrawnNow)
                continue;
            ++nLeft;
            nStale += IsSet(after, x, y) ? 1 : 0;
        }
    EXPECT_GT(nRaised, 1000u) << "the frame raises the height";
    EXPECT_EQ(0u, nOutside) << "raised pixels the next clear would not reach";
    EXPECT_GT(nLeft, 1000u) << "the bodies moved away from pixels they had raised";
    EXPECT_EQ(0u, nStale) << "pixels still holding the last frame's height";
    EXPECT_GT(PropCount(), 0) << "the Drobbles wear props";
}

INSTANTIATE_TEST_SUITE_P(Maps, HeightClearPicture, ::testing::Values("Sample", "Cavern"));

} // namespace
