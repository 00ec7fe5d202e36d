// Render targets on the null device: sizes absolute and relative (across a mode change), nesting and
// the depth rule, failure to create, contents after a reset, and the chain of begun targets.

#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/tests/Graphics/RenderTestSupport.h"
#include "coreengine/tests/Graphics/ScreenTestSupport.h"

#include <memory>

namespace
{

using graphics_test::RenderTest;

// A target without a texture, or one whose description cannot be read, gives D3DFMT_UNKNOWN, so a
// comparison fails instead of following a null pointer.
D3DFORMAT TextureFormat(CBaseRenderTarget& target)
{
    D3DSURFACE_DESC desc{};
    if (!target.GetColorTexture() || target.GetColorTexture()->GetLevelDesc(0, &desc) != S_OK)
        return D3DFMT_UNKNOWN;
    return desc.Format;
}

// Every test starts from a 1920 x 1080 back buffer with a viewport of the same size, and the
// expected numbers for relative targets rest on that.
class RenderTargetTest : public RenderTest
{
protected:
    void SetUp() override
    {
        // The size goes in before the base SetUp makes the device; set later, it would not reach
        // the back buffer.
        m_nWidth = 1920;
        m_nHeight = 1080;
        RenderTest::SetUp();
        const D3DVIEWPORT9 screen{0, 0, 1920, 1080, 0.0f, 1.0f};
        m_Device->SetViewport(&screen);
    }
    void TearDown() override
    {
        // These globals outlive a test. A body that stops between Begin and End would leave the
        // pointer on a target that was its own local, and a changed scale would resize the
        // relative targets of later tests.
        gCurrentRenderTarget = nullptr;
        gRenderTargetScale = 1.0f;
        RenderTest::TearDown();
    }

    IDirect3DSurface9* BoundTarget() const { return Bound(&IDirect3DDevice9::GetRenderTarget); }
    // The depth getter takes no index, so it cannot go through Bound. Null means that no depth
    // surface is bound.
    IDirect3DSurface9* BoundDepth() const
    {
        IDirect3DSurface9* surface = nullptr;
        D3DDevice()->GetDepthStencilSurface(&surface);
        if (surface)
            surface->Release();
        return surface;
    }
    // The device's getter adds a reference, which is given back at once. The pointer returned is
    // therefore borrowed: good for comparing, not for keeping.
    IDirect3DSurface9* Bound(HRESULT (IDirect3DDevice9::*get)(DWORD, IDirect3DSurface9**)) const
    {
        IDirect3DSurface9* surface = nullptr;
        (D3DDevice()->*get)(0, &surface);
        if (surface)
            surface->Release();
        return surface;
    }
    static IDirect3DSurface9* Surface(CWGraphicsSurface* wrapper)
    {
        return D3DPtrOf<IDirect3DSurface9>(wrapper);
    }
    // Read from the Direct3D device itself, so it can be set against the viewport the engine keeps
    // in m_Device.
    D3DVIEWPORT9 DeviceViewport() const
    {
        D3DVIEWPORT9 viewport{};
        D3DDevice()->GetViewport(&viewport);
        return viewport;
    }
    // The mode is chosen first, then the loss and the reset are played in that order. A failed
    // ASSERT here leaves only this helper; the calling test goes on.
    void ResetTo(UINT width, UINT height)
    {
        ASSERT_EQ(1, m_Device->GetContext()->SetDisplayMode(width, height, 0, 0));
        m_Device->OnLostDevice();
        ASSERT_EQ(1, m_Device->OnResetDevice());
    }
};

struct SizeCase
{
    const char* name;
    UINT width, height;
    int relative;
    float aspectLimit;
    float scale;
    UINT expectedWidth, expectedHeight;
};

TEST_F(RenderTargetTest, SizesAreAbsoluteOrScaledAndCutToTheAspectLimit)
{
    // A relative target's height is held to width / aspectLimit: 1000 / 2.0 cuts 1000 to 500,
    // while 400 is already below it. The absolute target keeps 200 although 300 / 2.0 is 150, so
    // the limit does not touch it. A limit of 0 cuts nothing.
    const SizeCase cases[] = {
        {"absolute", 300, 200, 0, 2.0f, 1.0f, 300, 200},
        {"relative", 960, 540, 1, 0.0f, 1.0f, 960, 540},
        {"relative, scaled", 960, 540, 1, 0.0f, 0.5f, 480, 270},
        {"aspect limit cuts the height", 1000, 1000, 1, 2.0f, 1.0f, 1000, 500},
        {"aspect limit already met", 1000, 400, 1, 2.0f, 1.0f, 1000, 400},
    };
    for (const SizeCase& c : cases)
    {
        // Set before Create, which works the size out: 960 x 540 at 0.5 becomes 480 x 270.
        gRenderTargetScale = c.scale;
        CBaseRenderTarget target;
        target.Create(c.width, c.height, D3DFMT_A8R8G8B8, 0, 0, c.relative, c.aspectLimit);
        EXPECT_EQ(c.expectedWidth, target.GetWidth()) << c.name;
        EXPECT_EQ(c.expectedHeight, target.GetHeight()) << c.name;
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(S_OK, target.GetColorTexture()->GetLevelDesc(0, &desc)) << c.name;
        EXPECT_EQ(c.expectedWidth, desc.Width) << c.name;
    }
}

TEST_F(RenderTargetTest, SixteenBitIntegerFormatIsMadeAsHalfFloat)
{
    CBaseRenderTarget target;
    target.Create(64, 64, D3DFMT_A16B16G16R16, 0, 0, 0, 0.0f);
    EXPECT_EQ(D3DFMT_A16B16G16R16F, TextureFormat(target));
}

TEST_F(RenderTargetTest, ARelativeTargetFollowsTheBackBufferAcrossAResetKeepingItsHandle)
{
    CBaseRenderTarget target;
    target.Create(960, 540, D3DFMT_A8R8G8B8, 0, 0, 1, 0.0f);
    // Kept from before the reset, because the test is about the same handle object getting a new
    // texture behind it.
    CTextureHandle* handle = target.GetTexture();
    // Something drawn before the loss.
    target.Begin(0);
    // Opaque red differs from transparent black in alpha and red, so old contents could not pass
    // for a cleared target.
    m_Device->GetDeviceWrapper()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    target.End();

    ResetTo(1280, 720);

    // The size keeps its share of the back buffer: 960 * 1280 / 1920 is 640 and 540 * 720 / 1080
    // is 360.
    EXPECT_EQ(640u, target.GetWidth());
    EXPECT_EQ(360u, target.GetHeight());
    EXPECT_EQ(handle, target.GetTexture()) << "everyone holding the handle sees the new texture";
    ASSERT_NE(nullptr, handle->GetTexture());
    D3DSURFACE_DESC desc{};
    handle->GetTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(640u, desc.Width);
    const auto pixels = graphics_test::ReadSurfacePixels(D3DDevice(), Surface(target.GetColorSurface()));
    ASSERT_EQ(640u * 360u, pixels.size());
    EXPECT_EQ(0x00000000u, pixels[0]);
    // Half of 640 * 360 is the start of row 180, and 320 more is its middle column, so this is the
    // centre pixel.
    EXPECT_EQ(0x00000000u, pixels[pixels.size() / 2 + 320]);
    EXPECT_EQ(nullptr, gCurrentRenderTarget);
}

TEST_F(RenderTargetTest, AfterAResetToALargerSizeTheViewportIsTheWholeNewBackBuffer)
{
    CBaseRenderTarget relative;
    relative.Create(960, 540, D3DFMT_A8R8G8B8, 0, 0, 1, 0.0f);
    CBaseRenderTarget absolute;
    absolute.Create(64, 32, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
    ResetTo(1280, 720);
    // This leaves the engine with a 1280 x 720 viewport going into the larger reset. If the
    // target's own clear saved and restored it, drawing would stay confined to that part of the
    // new back buffer.
    const D3DVIEWPORT9 smaller{0, 0, 1280, 720, 0.0f, 1.0f};
    m_Device->SetViewport(&smaller);

    // The relative target clears itself at the reset, between a Begin and an End.
    ResetTo(1920, 1080);
    EXPECT_EQ(1920u, DeviceViewport().Width);
    EXPECT_EQ(1080u, DeviceViewport().Height);
    EXPECT_EQ(1920u, m_Device->GetViewport().Width) << "the viewport the engine keeps";
    EXPECT_EQ(1080u, m_Device->GetViewport().Height);
    // A target drawn into next gives back the whole screen, not the size before the reset.
    absolute.Begin(0);
    absolute.End();
    EXPECT_EQ(1920u, DeviceViewport().Width);
    EXPECT_EQ(1080u, DeviceViewport().Height);
}

TEST_F(RenderTargetTest, NestedTargetsReturnToTheOuterOneAndThenToTheBackBuffer)
{
    CBaseRenderTarget outer;
    CBaseRenderTarget inner;
    outer.Create(256, 128, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
    inner.Create(64, 32, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
    IDirect3DSurface9* backBuffer = BoundTarget();

    outer.Begin(0);
    EXPECT_EQ(Surface(outer.GetColorSurface()), BoundTarget());
    inner.Begin(0);
    EXPECT_EQ(&inner, gCurrentRenderTarget);
    EXPECT_EQ(64u, DeviceViewport().Width);
    UINT width = 0;
    UINT height = 0;
    // Returns 1 while a target is begun. Outside any target it returns 0 but still fills in the
    // back buffer's size.
    EXPECT_EQ(1, GetCurrentRenderTargetSize(&width, &height));
    EXPECT_EQ(64u, width);

    inner.End();
    EXPECT_EQ(&outer, gCurrentRenderTarget);
    EXPECT_EQ(Surface(outer.GetColorSurface()), BoundTarget());
    EXPECT_EQ(256u, DeviceViewport().Width);
    EXPECT_EQ(128u, DeviceViewport().Height);

    outer.End();
    EXPECT_EQ(nullptr, gCurrentRenderTarget);
    EXPECT_EQ(backBuffer, BoundTarget());
    EXPECT_EQ(1920u, DeviceViewport().Width) << "the viewport saved at the outer Begin";
    EXPECT_EQ(Surface(m_Device->GetDepthStencilSurface()), BoundDepth());
}

TEST_F(RenderTargetTest, DepthIsTheTargetsOwnOrTheDefaultOfTheSameSizeOrNone)
{
    CBaseRenderTarget smaller;
    CBaseRenderTarget sameSize;
    CBaseRenderTarget ownDepth;
    smaller.Create(640, 360, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
    sameSize.Create(1920, 1080, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
    ownDepth.Create(640, 360, D3DFMT_A8R8G8B8, 0, kRenderTargetOwnDepth, 0, 0.0f);
    ASSERT_TRUE(ownDepth.HasOwnDepth());

    // Depth is asked for, but this target has none of its own and the default one is 1920 x 1080,
    // not 640 x 360. The mode then reads 0: it tells what was bound, not what was asked for.
    smaller.Begin(1);
    EXPECT_EQ(nullptr, BoundDepth());
    EXPECT_EQ(0, smaller.GetDepthMode());
    EXPECT_EQ(0, gCurrentRenderTargetDepth);
    smaller.End();
    EXPECT_EQ(Surface(m_Device->GetDepthStencilSurface()), BoundDepth());

    sameSize.Begin(1);
    EXPECT_EQ(Surface(m_Device->GetDepthStencilSurface()), BoundDepth());
    EXPECT_EQ(1, gCurrentRenderTargetDepth);
    sameSize.End();

    ownDepth.Begin(1);
    EXPECT_NE(nullptr, BoundDepth());
    EXPECT_NE(Surface(m_Device->GetDepthStencilSurface()), BoundDepth());
    ownDepth.End();
    EXPECT_EQ(Surface(m_Device->GetDepthStencilSurface()), BoundDepth())
        << "the back buffer gets its depth back";
}

TEST_F(RenderTargetTest, OutsideAnyTargetTheSizeIsTheBackBuffers)
{
    UINT width = 0;
    UINT height = 0;
    EXPECT_EQ(0, GetCurrentRenderTargetSize(&width, &height));
    EXPECT_EQ(1920u, width);
    EXPECT_EQ(1080u, height);
}

TEST_F(RenderTargetTest, ATargetThatCannotBeMadeBeginsAndEndsHarmlesslyAndIsLoggedOnce)
{
    CBaseRenderTarget outer;
    outer.Create(128, 128, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
    CBaseRenderTarget broken;
    // Larger than any texture the device makes.
    broken.Create(9000, 9000, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
    EXPECT_EQ(nullptr, broken.GetColorSurface());
    EXPECT_EQ(nullptr, broken.GetColorTexture());

    outer.Begin(0);
    // Two rounds show that each End puts the write mask and the chain back, and that a second
    // Begin does not log again.
    for (int i = 0; i < 2; ++i)
    {
        broken.Begin(0);
        // The failed target still joins the chain, so its End has something to undo and steps back
        // to the outer one.
        EXPECT_EQ(&broken, gCurrentRenderTarget);
        EXPECT_EQ(Surface(outer.GetColorSurface()), BoundTarget());
        // Each read starts from a value other than the expected one, so a read that wrote nothing
        // would fail the check.
        DWORD colourWrites = 0xF;
        D3DDevice()->GetRenderState(D3DRS_COLORWRITEENABLE, &colourWrites);
        EXPECT_EQ(0u, colourWrites) << "nothing meant for it lands in the outer target";
        broken.End();
        D3DDevice()->GetRenderState(D3DRS_COLORWRITEENABLE, &colourWrites);
        EXPECT_EQ(0xFu, colourWrites);
        EXPECT_EQ(&outer, gCurrentRenderTarget);
    }
    outer.End();
    ResetTo(1920, 1080);
    EXPECT_EQ(1, LogCount("could not be created"));
}

TEST_F(RenderTargetTest, BeginningATargetAlreadyOnTheChainIsRefused)
{
    CBaseRenderTarget first;
    CBaseRenderTarget second;
    first.Create(64, 64, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
    second.Create(32, 32, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
    first.Begin(0);
    second.Begin(0);
    // Accepting this would make each target the other's previous one, and the Ends would never get
    // back to null.
    first.Begin(0);
    EXPECT_EQ(&second, gCurrentRenderTarget);
    EXPECT_EQ(&first, second.GetPreviousTarget());
    EXPECT_EQ(nullptr, first.GetPreviousTarget()) << "no loop in the chain";
    second.Begin(0);
    EXPECT_EQ(&first, second.GetPreviousTarget());
    // The comparison gives true, equal to 1, for two or more messages, so the exact number is left
    // open.
    EXPECT_EQ(1, LogCount("begun again") >= 2);
    // A refused Begin needs no End: four Begins were called, but two Ends empty the chain.
    second.End();
    first.End();
    EXPECT_EQ(nullptr, gCurrentRenderTarget);
}

TEST_F(RenderTargetTest, APlainTextureReplacesTheTargetsTexture)
{
    CBaseRenderTarget target;
    target.Create(64, 64, D3DFMT_A8R8G8B8, 0, 0, 0, 0.0f);
    target.CreatePlainTexture(32, 16, D3DFMT_A8R8G8B8);
    ASSERT_NE(nullptr, target.GetColorTexture());
    D3DSURFACE_DESC desc{};
    target.GetColorTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(32u, desc.Width);
    EXPECT_EQ(0u, desc.Usage & D3DUSAGE_RENDERTARGET);
    // Without the render target usage there is no surface to draw into, so the old one must be
    // gone too.
    EXPECT_EQ(nullptr, target.GetColorSurface());
}

} // namespace
