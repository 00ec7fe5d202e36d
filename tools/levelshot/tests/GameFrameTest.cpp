// The frame the game draws in play, as the frame benchmark draws it through the session: the scene into
// the main scene target, then the final image pass from that picture into the back buffer, the frame's
// last draw and the only one there, without depth; on OpenGL every present after the first is the swap
// alone, and nothing drawn in the window is ever copied back into the image. The shot frame (the scene
// straight into the back buffer with depth) is the counter-example: each of its presents copies the
// image into the window. Runs in the build folder, where Data/ is.
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameRenderTargets.h"
#include "powder/App/GameSettings.h"
#include "tools/levelshot/LevelShot.h"
#include "tools/levelshot/tests/SessionFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

constexpr int kSettleUpdates = 10;

class GameFrameTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_Session.reset();
        gGameSettings = m_SavedSettings;
    }

    // The sample event with three Drobbles in the game's window as its settings describe it: a 1280 x
    // 720 window without vertical sync, which any display under test can give.
    void Open(bool bNullDevice)
    {
        gGameSettings.ResX = 1280;
        gGameSettings.ResY = 720;
        gGameSettings.FullScreen = 0;
        gGameSettings.VSYNC = 0;
        TLevelShotOptions options;
        options.nDrobbles = 3;
        options.bNullDevice = bNullDevice;
        options.bGameWindow = true;
        m_Session = std::make_unique<CLevelShotSession>(options);
        ASSERT_TRUE(m_Session->IsReady());
        m_Session->RunUpdates(kSettleUpdates);
    }

    IDirect3DDevice9* D3D() { return m_Session->Device().GetDeviceWrapper()->GetD3DDevice(); }

    IDirect3DSurface9* BackBuffer()
    {
        return D3DPtrOf<IDirect3DSurface9>(m_Session->Device().GetBackBufferSurface());
    }

    static CBaseRenderTarget* MainScene() { return gGlobalGameManager->GetRenderTarget(GAME_RT_MAIN_SCENE); }

    // The draws of one game frame on the null device, in order.
    std::vector<D3D9DrawRecord> DrawsOfAGameFrame()
    {
        D3D9TestClearDrawLog(D3D());
        m_Session->DrawGameFrame();
        std::vector<D3D9DrawRecord> draws;
        for (UINT i = 0; i < D3D9TestDrawLogSize(D3D()); ++i)
        {
            const D3D9DrawRecord& record = *D3D9TestDrawLogEntry(D3D(), i);
            if (record.Kind == D3D9LogKind::DrawPrimitive ||
                record.Kind == D3D9LogKind::DrawIndexedPrimitive ||
                record.Kind == D3D9LogKind::DrawPrimitiveUP ||
                record.Kind == D3D9LogKind::DrawIndexedPrimitiveUP)
                draws.push_back(record);
        }
        return draws;
    }

    CGameSettings m_SavedSettings = gGameSettings;
    TSessionFolders m_Folders;
    std::unique_ptr<CLevelShotSession> m_Session;
};

TEST_F(GameFrameTest, TheSceneGoesIntoTheMainTargetAndTheFinalPassAloneIntoTheBackBuffer)
{
    Open(true);
    ASSERT_NE(nullptr, MainScene());
    IDirect3DSurface9* pMain = D3DPtrOf<IDirect3DSurface9>(MainScene()->GetColorSurface());
    IDirect3DBaseTexture9* pMainTexture = D3DPtrOf<IDirect3DBaseTexture9>(MainScene()->GetColorTexture());
    const std::vector<D3D9DrawRecord> draws = DrawsOfAGameFrame();
    ASSERT_GE(draws.size(), 2u);
    EXPECT_GT(std::count_if(draws.begin(), draws.end(),
                            [&](const D3D9DrawRecord& draw) { return draw.RenderTarget == pMain; }),
              1)
        << "the level's layers and bodies draw into the main scene target";
    EXPECT_EQ(1, std::count_if(draws.begin(), draws.end(),
                               [&](const D3D9DrawRecord& draw) { return draw.RenderTarget == BackBuffer(); }))
        << "the final pass is the back buffer's only draw";
    const D3D9DrawRecord& final = draws.back();
    EXPECT_EQ(BackBuffer(), final.RenderTarget);
    EXPECT_NE(final.Textures.end(), std::find(final.Textures.begin(), final.Textures.end(), pMainTexture))
        << "the final pass reads the main scene target";
    EXPECT_EQ(static_cast<DWORD>(D3DZB_FALSE), final.RenderStates[D3DRS_ZENABLE]);
    EXPECT_EQ(static_cast<DWORD>(FALSE), final.RenderStates[D3DRS_ALPHABLENDENABLE]);
    EXPECT_TRUE(std::all_of(final.ExtraRenderTargets.begin(), final.ExtraRenderTargets.end(),
                            [](IDirect3DSurface9* pExtra) { return pExtra == nullptr; }));
    EXPECT_TRUE(gGlobalGameManager->FinalPassCoversBackBuffer());
}

TEST_F(GameFrameTest, OnOpenGLTheGameFramePresentsByTheSwapAloneAndTheShotFrameByACopy)
{
    Open(false);
    const struct
    {
        const char* name;
        bool bGameFrame;
        std::uint64_t swaps;
        std::uint64_t copies;
    } cases[] = {{"game frame", true, 1, 0}, {"shot frame", false, 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int frame = 0; frame < 4; ++frame)
        {
            const D3D9PresentPaths before = D3D9TestPresentPaths(D3D());
            if (c.bGameFrame)
                m_Session->DrawGameFrame();
            else
                m_Session->DrawFrame();
            m_Session->PresentAndWait();
            const D3D9PresentPaths after = D3D9TestPresentPaths(D3D());
            // The first frame of each kind finds the picture where the other kind left it.
            if (frame == 0)
                continue;
            EXPECT_EQ(c.swaps, after.swaps - before.swaps) << "frame " << frame;
            EXPECT_EQ(c.copies, after.copies - before.copies) << "frame " << frame;
            if (c.bGameFrame)
            {
                EXPECT_EQ(0u, after.takenBack - before.takenBack) << "frame " << frame;
            }
        }
    }
}

} // namespace
