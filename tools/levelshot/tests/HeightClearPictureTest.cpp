// The height image is cleared only in the squares the last frame's height pass drew in: once the
// Drobbles (and the props their faces wear) have moved on, nothing of where they were is left in it,
// and the image is the same, byte for byte, as one drawn over a whole clear. On OpenGL (llvmpipe
// under xvfb-run); runs in the build folder, where Data/ is.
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

namespace
{

// Updates between the two frames: the dropped Drobbles fall well clear of where they were.
constexpr int kUpdatesBetween = 20;

IDirect3DSurface9* SurfaceOf(CBaseRenderTarget* pTarget)
{
    CWGraphicsSurface* pSurface = pTarget ? pTarget->GetColorSurface() : nullptr;
    return pSurface ? D3DPtrOf<IDirect3DSurface9>(pSurface) : nullptr;
}

bool IsSet(const TSurfacePicture& picture, std::size_t nPixel)
{
    const std::uint8_t* p = &picture.rgba[nPixel * 4];
    return (p[0] | p[1] | p[2] | p[3]) != 0;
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

    TSurfacePicture HeightOfAFrame()
    {
        m_Session->DrawFrame();
        TSurfacePicture height;
        EXPECT_TRUE(
            ReadSurfacePicture(m_Session->Device(), SurfaceOf(Scene().m_pHeightTarget), true, height));
        return height;
    }

    int PropCount()
    {
        int nProps = 0;
        for (int i = 0; i < Scene().m_Groups.GetSize(); ++i)
        {
            const CJellyFace* pFace = Scene().m_Groups[i]->m_pFace;
            nProps += pFace ? pFace->m_Props.GetSize() : 0;
        }
        return nProps;
    }

    std::unique_ptr<TSessionFolders> m_Folders;
    std::unique_ptr<CLevelShotSession> m_Session;
};

TEST_P(HeightClearPicture, WhereTheBodiesAndPropsWereIsClearedAsByAWholeClear)
{
    const TSurfacePicture before = HeightOfAFrame();
    m_Session->RunUpdates(kUpdatesBetween);
    const TSurfacePicture after = HeightOfAFrame();
    // The same frame again over a whole clear.
    Scene().m_bClearTargets = 1;
    const TSurfacePicture whole = HeightOfAFrame();
    ASSERT_EQ(whole.rgba.size(), after.rgba.size());
    ASSERT_EQ(before.rgba.size(), after.rgba.size());
    std::size_t nLeft = 0;
    std::size_t nDiffering = 0;
    for (std::size_t i = 0; i < whole.rgba.size() / 4; ++i)
    {
        nLeft += IsSet(before, i) && !IsSet(whole, i) ? 1 : 0;
        for (std::size_t c = 0; c < 4; ++c)
            nDiffering += after.rgba[i * 4 + c] != whole.rgba[i * 4 + c] ? 1 : 0;
    }
    EXPECT_GT(nLeft, 1000u) << "the bodies moved away from pixels they had raised";
    EXPECT_EQ(0u, nDiffering) << "bytes differing from the frame over a whole clear";
    if (std::string(GetParam()) == "Cavern")
        EXPECT_GT(PropCount(), 0) << "the Drobbles wear props";
}

INSTANTIATE_TEST_SUITE_P(Maps, HeightClearPicture, ::testing::Values("Sample", "Cavern"));

} // namespace
