// Render targets across display switches on both devices: a target's image may be made anew or, on
// OpenGL, handed on from the one it had before the switch when the shape did not change; either way
// the target shows transparent black afterwards, takes new drawing and keeps its handle.

#include "coreengine/Graphics/Context.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"
#include "coreengine/tests/Graphics/ScreenTestSupport.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "testkit/ScopedEnvironment.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using graphics_test::GraphicsDeviceTest;

class RenderTargetResetTest : public GraphicsDeviceTest, public ::testing::WithParamInterface<D3D9Backend>
{
protected:
    static constexpr D3DDISPLAYMODE kModes[] = {{320, 180, 60, D3DFMT_X8R8G8B8},
                                                {256, 144, 60, D3DFMT_X8R8G8B8}};

    void SetUp() override
    {
        D3D9TestSetNullDisplayModes(kModes, 2, &kModes[0]);
        m_Backend = GetParam();
        m_nWidth = 320;
        m_nHeight = 180;
        GraphicsDeviceTest::SetUp();
    }
    void TearDown() override
    {
        gCurrentRenderTarget = nullptr;
        GraphicsDeviceTest::TearDown();
        D3D9TestSetNullDisplayModes(nullptr, 0, nullptr);
    }
    void Fill(CBaseRenderTarget& target, D3DCOLOR colour)
    {
        target.Begin(0);
        m_Device->GetDeviceWrapper()->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        target.End();
    }
    std::vector<D3DCOLOR> Pixels(CBaseRenderTarget& target) const
    {
        auto* surface = D3DPtrOf<IDirect3DSurface9>(target.GetColorSurface());
        return graphics_test::ReadSurfacePixels(m_Device->GetDeviceWrapper()->GetD3DDevice(), surface);
    }
    // Whether every pixel of the target is that colour.
    bool AllAre(CBaseRenderTarget& target, D3DCOLOR colour) const
    {
        const std::vector<D3DCOLOR> pixels = Pixels(target);
        return pixels.size() == target.GetWidth() * target.GetHeight() &&
               std::all_of(pixels.begin(), pixels.end(), [colour](D3DCOLOR p) { return p == colour; });
    }
    void SwitchTo(UINT width, UINT height)
    {
        ASSERT_EQ(1, m_Device->GetContext()->SetDisplayMode(width, height, 0, 0));
        m_Device->OnLostDevice();
        ASSERT_EQ(1, m_Device->OnResetDevice());
        ASSERT_EQ(width, m_Device->GetBackBufferDesc().Width);
    }

    testkit::ScopedEnvironment m_Modes{"RE_DISPLAY_MODES", "320x180,256x144"};
};

TEST_P(RenderTargetResetTest, EveryTargetIsTransparentBlackAfterASwitchAndTakesNewDrawing)
{
    // An absolute target keeps its shape through every switch; a relative one follows the size; one
    // with its own depth has a depth image of its shape too.
    CBaseRenderTarget absolute;
    absolute.Create(64, 64, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
    CBaseRenderTarget relative;
    relative.Create(160, 90, D3DFMT_A8R8G8B8, 0, 0, 1, 0.0f);
    CBaseRenderTarget withDepth;
    withDepth.Create(320, 180, D3DFMT_A8R8G8B8, 0, kRenderTargetOwnDepth, 1, 0.0f);
    CBaseRenderTarget* targets[] = {&absolute, &relative, &withDepth};
    const char* names[] = {"absolute", "relative", "own depth"};
    const struct
    {
        UINT width, height;
    } switches[] = {{320, 180}, {256, 144}, {256, 144}, {320, 180}};
    for (const auto& size : switches)
    {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        std::vector<CTextureHandle*> handles;
        for (CBaseRenderTarget* target : targets)
        {
            Fill(*target, 0xFFFF0000u);
            handles.push_back(target->GetTexture());
        }
        SwitchTo(size.width, size.height);
        EXPECT_EQ(size.width / 2, relative.GetWidth());
        EXPECT_EQ(size.width, withDepth.GetWidth());
        for (int i = 0; i < 3; ++i)
        {
            CBaseRenderTarget& target = *targets[i];
            EXPECT_EQ(handles[i], target.GetTexture()) << names[i];
            EXPECT_TRUE(AllAre(target, 0x00000000u)) << names[i] << ": nothing from before the switch";
            Fill(target, 0xFF00FF00u);
            EXPECT_TRUE(AllAre(target, 0xFF00FF00u)) << names[i] << ": drawing lands in the new image";
        }
        EXPECT_EQ(1, withDepth.HasOwnDepth());
        ASSERT_EQ(S_OK, m_Device->GetContext()->Present()) << "the frame after the switch shows";
    }
}

std::string BackendName(const ::testing::TestParamInfo<D3D9Backend>& backend)
{
    return backend.param == D3D9Backend::Null ? "Null" : "OpenGL";
}

INSTANTIATE_TEST_SUITE_P(Backends, RenderTargetResetTest,
                         ::testing::Values(D3D9Backend::Null, D3D9Backend::OpenGL), BackendName);

} // namespace
