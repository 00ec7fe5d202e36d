// Clears, read-back, copies between targets and texture locks, on both backends: the null device
// keeps its images in memory, the OpenGL one on llvmpipe; both must give the same pixels.

#include "platform/d3d9/tests/D3D9TestSupport.h"

#include <cstring>

namespace
{
using d3d9test::ColourNear;
using d3d9test::Ref;

// Every channel here is 0x00 or 0xFF, so these values survive a trip through 0..1 floats without
// rounding and can be compared exactly.
constexpr D3DCOLOR kRed = 0xFFFF0000u;
constexpr D3DCOLOR kGreen = 0xFF00FF00u;
constexpr D3DCOLOR kBlue = 0xFF0000FFu;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;

// Each test gets a device of its own for the backend in its parameter, so a viewport, scissor or
// stencil state set by one test does not reach the next.
class Targets : public ::testing::TestWithParam<D3D9Backend>
{
protected:
    // A fatal failure in here makes GoogleTest skip the test body, which is why the bodies use
    // Device() without checking it.
    void SetUp() override
    {
        d3d9test::DeviceSetup setup;
        setup.backend = GetParam();
        device_ = std::make_unique<d3d9test::TestDevice>(setup);
        ASSERT_TRUE(device_->Created()) << std::hex << device_->CreationResult();
    }

    IDirect3DDevice9* Device() const { return device_->Get(); }

    // EXPECT_EQ and not ASSERT_EQ, because the ASSERT macros return without a value and would not
    // compile in a function that returns one. The texture has a single level, so level 0 is the
    // one to ask for.
    Ref<IDirect3DTexture9> MakeTargetTexture(UINT width, UINT height)
    {
        Ref<IDirect3DTexture9> texture;
        EXPECT_EQ(D3D_OK, Device()->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_DEFAULT, texture.Out(), nullptr));
        return texture;
    }

    std::unique_ptr<d3d9test::TestDevice> device_;
};

TEST_P(Targets, ClearTouchesOnlyTheViewport)
{
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0));
    // Covers columns 16 to 47 and rows 8 to 31: the far edges, 16 + 32 = 48 and 8 + 24 = 32, are
    // already outside.
    const D3DVIEWPORT9 viewport{16, 8, 32, 24, 0.0f, 1.0f};
    ASSERT_EQ(D3D_OK, Device()->SetViewport(&viewport));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0));

    const auto pixels = d3d9test::ReadBackBuffer(Device());
    ASSERT_EQ(64u * 64u, pixels.size());
    // The probes straddle the viewport's edges: columns 15/16 and 47/48 on row 8, rows 7/8 and
    // 31/32 in column 16. An offset or size wrong by one pixel changes at least one of them. The
    // last two are corners of the back buffer.
    const struct
    {
        UINT x, y;
        D3DCOLOR expected;
    } probes[] = {{15, 8, kRed},    {16, 8, kGreen}, {47, 8, kGreen},  {48, 8, kRed}, {16, 7, kRed},
                  {16, 31, kGreen}, {16, 32, kRed},  {47, 31, kGreen}, {0, 0, kRed},  {63, 63, kRed}};
    for (const auto& probe : probes)
        EXPECT_TRUE(ColourNear(pixels[probe.y * 64 + probe.x], probe.expected, 0, true))
            << "at " << probe.x << ", " << probe.y;
}

TEST_P(Targets, ClearRectanglesAreClippedToViewportAndScissor)
{
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0));
    // The viewport cuts columns and the scissor below cuts rows, so a failing probe tells which of
    // the two limits was missed.
    const D3DVIEWPORT9 viewport{0, 0, 32, 64, 0.0f, 1.0f};
    ASSERT_EQ(D3D_OK, Device()->SetViewport(&viewport));
    const RECT scissor{0, 0, 64, 16};
    ASSERT_EQ(D3D_OK, Device()->SetScissorRect(&scissor));
    // The scissor rectangle has no effect until this state turns the test on.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE));
    // A D3DRECT holds two corners, not a size. Columns 8..55 cut by the viewport's 0..31 and rows
    // 8..55 cut by the scissor's 0..15 leave columns 8..31 and rows 8..15 to turn blue.
    const D3DRECT rects[] = {{8, 8, 56, 56}};
    ASSERT_EQ(D3D_OK, Device()->Clear(1, rects, D3DCLEAR_TARGET, kBlue, 1.0f, 0));

    const auto pixels = d3d9test::ReadBackBuffer(Device());
    ASSERT_EQ(64u * 64u, pixels.size());
    // The first and last pixel of that area, then one probe just past the scissor, the viewport
    // and the rectangle in turn.
    EXPECT_TRUE(ColourNear(pixels[8 * 64 + 8], kBlue, 0));
    EXPECT_TRUE(ColourNear(pixels[15 * 64 + 31], kBlue, 0));
    EXPECT_TRUE(ColourNear(pixels[16 * 64 + 8], kRed, 0)) << "below the scissor rectangle";
    EXPECT_TRUE(ColourNear(pixels[8 * 64 + 32], kRed, 0)) << "right of the viewport";
    EXPECT_TRUE(ColourNear(pixels[7 * 64 + 8], kRed, 0)) << "outside the rectangle";
}

TEST_P(Targets, RenderTargetTextureIsDrawnAndReadBack)
{
    // Width and height differ, so swapping them would show in the viewport and in the pixel
    // indices.
    Ref<IDirect3DTexture9> texture = MakeTargetTexture(32, 16);
    Ref<IDirect3DSurface9> level;
    ASSERT_EQ(D3D_OK, texture->GetSurfaceLevel(0, level.Out()));
    // This clear has to come before the target changes: it marks the back buffer white, and the
    // check at the end looks for that white.
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kWhite, 1.0f, 0));
    ASSERT_EQ(D3D_OK, Device()->SetRenderTarget(0, level.Get()));

    // A new render target brings a viewport over all of it.
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(D3D_OK, Device()->GetViewport(&viewport));
    EXPECT_EQ(32u, viewport.Width);
    EXPECT_EQ(16u, viewport.Height);

    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0));
    // The rectangle covers columns 0..3 of rows 0 and 1. Its colour has four different channel
    // values and a partial alpha, so swapped channels or a lost alpha would be noticed.
    const D3DRECT corner[] = {{0, 0, 4, 2}};
    ASSERT_EQ(D3D_OK, Device()->Clear(1, corner, D3DCLEAR_TARGET, 0x80402010u, 1.0f, 0));

    const auto pixels = d3d9test::ReadPixels(Device(), level.Get());
    ASSERT_EQ(32u * 16u, pixels.size());
    EXPECT_EQ(0x80402010u, pixels[0]);
    EXPECT_EQ(0x80402010u, pixels[1 * 32 + 3]);
    EXPECT_EQ(kBlue, pixels[2 * 32 + 3]);
    EXPECT_EQ(kBlue, pixels[15 * 32 + 31]);
    const auto backBuffer = d3d9test::ReadBackBuffer(Device());
    ASSERT_FALSE(backBuffer.empty());
    EXPECT_TRUE(ColourNear(backBuffer[0], kWhite, 0)) << "the back buffer must be left alone";
}

TEST_P(Targets, StretchRectScalesBetweenTargets)
{
    Ref<IDirect3DTexture9> small = MakeTargetTexture(8, 8);
    Ref<IDirect3DTexture9> large = MakeTargetTexture(32, 32);
    Ref<IDirect3DSurface9> from;
    Ref<IDirect3DSurface9> to;
    ASSERT_EQ(D3D_OK, small->GetSurfaceLevel(0, from.Out()));
    ASSERT_EQ(D3D_OK, large->GetSurfaceLevel(0, to.Out()));
    ASSERT_EQ(D3D_OK, Device()->ColorFill(from.Get(), nullptr, kRed));
    // Columns 0..3 of the source stay red and columns 4..7 become green.
    const RECT rightHalf{4, 0, 8, 8};
    ASSERT_EQ(D3D_OK, Device()->ColorFill(from.Get(), &rightHalf, kGreen));
    ASSERT_EQ(D3D_OK, Device()->ColorFill(to.Get(), nullptr, kBlue));

    // The whole source into the bottom-right quarter of the destination, doubled.
    const RECT destination{16, 16, 32, 32};
    // Eight source columns spread over sixteen, so destination column x takes source column (x -
    // 16) / 2: column 23 takes 3, still red, and column 24 takes 4, green. Point filtering keeps
    // the border sharp; a linear filter would blend the two colours there.
    ASSERT_EQ(D3D_OK, Device()->StretchRect(from.Get(), nullptr, to.Get(), &destination, D3DTEXF_POINT));

    const auto pixels = d3d9test::ReadPixels(Device(), to.Get());
    ASSERT_EQ(32u * 32u, pixels.size());
    // The pixel diagonally outside the destination rectangle must keep the blue fill.
    EXPECT_EQ(kBlue, pixels[15 * 32 + 15]);
    EXPECT_EQ(kRed, pixels[16 * 32 + 16]);
    EXPECT_EQ(kRed, pixels[31 * 32 + 23]);
    EXPECT_EQ(kGreen, pixels[16 * 32 + 24]);
    EXPECT_EQ(kGreen, pixels[31 * 32 + 31]);
}

TEST_P(Targets, ClearsInsideAroundAndOverOthersLeaveWhatEachAskedFor)
{
    // The null device skips what an earlier clear left in place; every step must still show exactly
    // what a device clearing everything would.
    Ref<IDirect3DTexture9> target = MakeTargetTexture(32, 32);
    Ref<IDirect3DTexture9> source = MakeTargetTexture(8, 8);
    Ref<IDirect3DSurface9> to;
    Ref<IDirect3DSurface9> from;
    ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, to.Out()));
    ASSERT_EQ(D3D_OK, source->GetSurfaceLevel(0, from.Out()));
    ASSERT_EQ(D3D_OK, Device()->ColorFill(from.Get(), nullptr, kBlue));
    const RECT whole{0, 0, 32, 32};
    const RECT inner{8, 8, 16, 16};
    const RECT around{4, 4, 24, 24};
    // Overlaps the top-left of the around rectangle in columns and rows 4 and 5, so neither
    // contains the other.
    const RECT corner{0, 0, 6, 6};
    // The second inner green repeats what the larger green fill already left, so skipping it is
    // harmless. The one after the copy is not: the square is blue by then. Likewise the white
    // corner spoils part of the around area, so the next green fill there must really be done. A
    // new step cannot clear to colour 0, since that value stands for the copy.
    const struct
    {
        const RECT* rect;
        D3DCOLOR colour; // 0: the blue source copied over the inner square instead of a clear
    } steps[] = {{&whole, kRed},   {&inner, kGreen},  {&around, kGreen}, {&inner, kGreen}, {&inner, 0},
                 {&inner, kGreen}, {&corner, kWhite}, {&around, kGreen}, {&inner, kGreen}};
    // A plain model of the target, updated by the same steps in the same order. The first step
    // covers the whole of it, so the starting zeros are never compared.
    std::vector<D3DCOLOR> expected(32 * 32, 0);
    for (const auto& step : steps)
    {
        const RECT& r = *step.rect;
        if (step.colour == 0)
            ASSERT_EQ(D3D_OK, Device()->StretchRect(from.Get(), nullptr, to.Get(), &r, D3DTEXF_POINT));
        else
            ASSERT_EQ(D3D_OK, Device()->ColorFill(to.Get(), &r, step.colour));
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                expected[static_cast<std::size_t>(y * 32 + x)] = step.colour == 0 ? kBlue : step.colour;
    }
    // Read once at the end: reading hands out the bytes, which forgets what was cleared.
    const auto pixels = d3d9test::ReadPixels(Device(), to.Get());
    ASSERT_EQ(expected.size(), pixels.size());
    // Stops at the first wrong pixel, so one misplaced rectangle does not print up to 1024
    // failures.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(expected[i], pixels[i]) << "pixel " << i % 32 << ", " << i / 32;
}

TEST_P(Targets, TextureLockRoundTripsAndUpdateSurfaceCopiesARegion)
{
    Ref<IDirect3DTexture9> staging;
    ASSERT_EQ(D3D_OK, Device()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, staging.Out(),
                                              nullptr));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, staging->LockRect(0, &locked, nullptr, 0));
    for (UINT y = 0; y < 8; ++y)
    {
        // Pitch counts bytes and may exceed the 32 bytes of pixels in a row, so the step is made
        // on a BYTE pointer before the cast to pixels.
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        // The texel stores its own position, x in red and y in green, so a copied pixel tells
        // where it came from: (2, 3) holds 0xFF020300.
        for (UINT x = 0; x < 8; ++x)
            row[x] = 0xFF000000u | (x << 16) | (y << 8);
    }
    ASSERT_EQ(D3D_OK, staging->UnlockRect(0));

    Ref<IDirect3DTexture9> target = MakeTargetTexture(8, 8);
    Ref<IDirect3DSurface9> source;
    Ref<IDirect3DSurface9> destination;
    ASSERT_EQ(D3D_OK, staging->GetSurfaceLevel(0, source.Out()));
    ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, destination.Out()));
    // Copied texels have alpha 0xFF, so a pixel still at 0 was not touched by the copy.
    ASSERT_EQ(D3D_OK, Device()->ColorFill(destination.Get(), nullptr, 0));
    // Four columns by two rows, 2..5 and 3..4, moved to the origin. Destination (3, 1) is
    // therefore source (5, 4), or 0xFF050400, while (0, 2) and (4, 0) lie just past the copied
    // block.
    const RECT region{2, 3, 6, 5};
    const POINT at{0, 0};
    ASSERT_EQ(D3D_OK, Device()->UpdateSurface(source.Get(), &region, destination.Get(), &at));

    const auto pixels = d3d9test::ReadPixels(Device(), destination.Get());
    ASSERT_EQ(64u, pixels.size());
    EXPECT_EQ(0xFF020300u, pixels[0]);
    EXPECT_EQ(0xFF050400u, pixels[1 * 8 + 3]);
    EXPECT_EQ(0u, pixels[2 * 8 + 0]);
    EXPECT_EQ(0u, pixels[0 * 8 + 4]);

    // A sub-rectangle lock of a default-pool texture reads back what was stored.
    Ref<IDirect3DTexture9> dynamic;
    ASSERT_EQ(D3D_OK, Device()->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                              dynamic.Out(), nullptr));
    // Discarding gives up the old contents, so the loop writes the full level before unlocking.
    ASSERT_EQ(D3D_OK, dynamic->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD));
    // Eight texels of four bytes make the 32 bytes filled per row. Row 6 gets the byte 0x60 and
    // row 7 gets 0x70.
    for (UINT y = 0; y < 8; ++y)
        std::memset(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, static_cast<int>(y * 16), 32);
    ASSERT_EQ(D3D_OK, dynamic->UnlockRect(0));
    const RECT part{1, 6, 3, 8};
    // For a partial lock pBits points at the rectangle's own corner, texel (1, 6), while Pitch
    // still steps one row of the level. One Pitch plus 4 bytes further is texel (2, 7).
    ASSERT_EQ(D3D_OK, dynamic->LockRect(0, &locked, &part, D3DLOCK_READONLY));
    EXPECT_EQ(0x60606060u, *static_cast<DWORD*>(locked.pBits));
    EXPECT_EQ(0x70707070u, *reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + locked.Pitch + 4));
    ASSERT_EQ(D3D_OK, dynamic->UnlockRect(0));
}

TEST_P(Targets, DepthClearValueDecidesWhatPassesTheTest)
{
    auto declaration = d3d9test::ScreenDeclaration(Device());
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kWhite, 0.4f, 0));
    // Direct3D 9 puts pixel centres at whole coordinates, so edges at -0.5 and 31.5 cover exactly
    // columns 0 to 31. At depth 0.5 this quad lies behind the 0.4 just cleared and must be
    // rejected; the green one at 0.3 passes.
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 31.5f, 63.5f, 0.5f, kRed));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), 31.5f, -0.5f, 63.5f, 63.5f, 0.3f, kGreen));
    if (GetParam() == D3D9Backend::Null)
        return; // the null device draws nothing
    const auto pixels = d3d9test::ReadBackBuffer(Device());
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(ColourNear(pixels[32 * 64 + 10], kWhite)) << "behind the cleared depth";
    EXPECT_TRUE(ColourNear(pixels[32 * 64 + 50], kGreen)) << "in front of the cleared depth";
}

// A depth clear may take the stencil along only while that changes nothing: a stencil a draw wrote
// survives it, and one cleared to a value keeps that value.
TEST_P(Targets, DepthClearsKeepWhatTheStencilHolds)
{
    auto declaration = d3d9test::ScreenDeclaration(Device());
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kWhite, 1.0f, 0));
    // With the depth test off, the stencil alone decides what is drawn, and the depth clears below
    // cannot hide a quad.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_STENCILENABLE, TRUE));
    // Shows where the stencil equals the reference by drawing there. KEEP leaves the stencil as it
    // was, so looking at it does not alter it. A failed ASSERT in here leaves the lambda only, and
    // the test goes on.
    const auto drawWhereStencilIs = [&](DWORD reference, float left, float right, D3DCOLOR colour)
    {
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_STENCILREF, reference));
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL));
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP));
        ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), left, -0.5f, right, 63.5f, 0.5f, colour));
    };

    // The left half's stencil becomes 1 by a draw; depth clears follow.
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0));
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
    // ALWAYS with REPLACE writes the reference, 1, wherever the quad lands: columns 0 to 31. The
    // right half stays 0.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_STENCILREF, 1));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE));
    // The quad should change the stencil and not the picture. Colour writes have to be back on
    // before the checking quads, or those would leave no trace.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_COLORWRITEENABLE, 0));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 31.5f, 63.5f, 0.5f, kWhite));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF));
    // The stencil argument is 0, but the stencil flag is missing. If the 0 were written anyway,
    // the left half would lose its 1 and the red quad below would not appear.
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
    drawWhereStencilIs(1, -0.5f, 63.5f, kRed);

    // The stencil cleared to 7 alone keeps 7 through a depth clear.
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 7));
    // Again a stray 0 next to a depth-only clear; if it replaced the 7, the EQUAL test would
    // reject the green quad.
    ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0));
    // Stops after column 15, so the red from the previous check survives in columns 16 to 31 and
    // can still be probed at column 20.
    drawWhereStencilIs(7, -0.5f, 15.5f, kGreen);
    if (GetParam() == D3D9Backend::Null)
        return; // the null device draws nothing
    const auto pixels = d3d9test::ReadBackBuffer(Device());
    ASSERT_EQ(64u * 64u, pixels.size());
    EXPECT_TRUE(ColourNear(pixels[32 * 64 + 20], kRed)) << "where the draw wrote the stencil";
    EXPECT_TRUE(ColourNear(pixels[32 * 64 + 40], kWhite)) << "where it did not";
    EXPECT_TRUE(ColourNear(pixels[32 * 64 + 10], kGreen)) << "where the stencil was cleared to 7";
}

// A backend added to this list runs the whole suite. The tests that draw return early for the null
// device alone, so a new backend is expected to produce pixels.
INSTANTIATE_TEST_SUITE_P(Backends, Targets, ::testing::Values(D3D9Backend::Null, D3D9Backend::OpenGL),
                         d3d9test::BackendName);

} // namespace
