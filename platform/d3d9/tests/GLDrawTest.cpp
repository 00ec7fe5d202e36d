// Drawing on llvmpipe with Direct3D's conventions: transforms, pixel centres, the depth range and
// test, culling, blending and the alpha test, read back pixel by pixel. Each case runs twice: with
// the back buffer as an image, and after a present, when the back buffer lives in the window (rows
// bottom first) until something needs its image.

#include "platform/d3d9/tests/GLDeviceFixture.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
using d3d9test::ColourNear;
using d3d9test::Ref;

// D3DCOLOR packs alpha, red, green and blue from the highest byte down, so these four are fully
// opaque.
constexpr D3DCOLOR kRed = 0xFFFF0000u;
constexpr D3DCOLOR kGreen = 0xFF00FF00u;
constexpr D3DCOLOR kBlue = 0xFF0000FFu;
constexpr D3DCOLOR kWhite = 0xFFFFFFFFu;

// Holds the helpers shared by the parameterised GLDraw and the plain GLBufferRanges, which cannot
// use GetParam.
class GLDrawBase : public d3d9test::GLDeviceTest
{
protected:
    // The ASSERT returns from this helper only, so after a failure the calling test still runs on.
    // The same holds for the other void helpers here.
    void UseScreenVertices()
    {
        declaration_ = d3d9test::ScreenDeclaration(Device());
        ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration_.Get()));
    }

    // Depth goes back to 1.0, the far end, so that the next draw starts from an empty depth
    // buffer. Direct3D limits a clear to the viewport and, when enabled, the scissor rectangle;
    // call this before narrowing either if the whole target must change.
    void ClearTo(D3DCOLOR colour)
    {
        ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0));
    }

    // Keeps a reference for as long as the test object lives, so a test need not hold the
    // declaration itself.
    Ref<IDirect3DVertexDeclaration9> declaration_;
};

enum class BackBufferHome
{
    Image,
    Window
};

// TEST_P bodies on this class run once for each BackBufferHome value. They differ only in what
// SetUp did beforehand, so the expected pixels must be the same for both.
class GLDraw : public GLDrawBase, public ::testing::WithParamInterface<BackBufferHome>
{
protected:
    // A failed ASSERT in the base SetUp leaves only that function. HasFatalFailure must therefore
    // be asked before Device() is used here, or Present would be called without a created device.
    void SetUp() override
    {
        GLDrawBase::SetUp();
        if (HasFatalFailure() || GetParam() == BackBufferHome::Image)
            return;
        // Four null arguments present the whole back buffer to the device's own window. Tests must
        // not count on what the buffer holds afterwards; they clear before they draw.
        ASSERT_EQ(D3D_OK, Device()->Present(nullptr, nullptr, nullptr, nullptr));
        // Draws that test depth or stencil need the back buffer's image: the window has neither.
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE));
    }
};

// The lambda gives each run a readable suffix, such as
// BackBuffer/GLDraw.ClearIgnoresTheColourWriteMask/Window. GoogleTest needs these names to be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(BackBuffer, GLDraw, ::testing::Values(BackBufferHome::Image, BackBufferHome::Window),
                         [](const ::testing::TestParamInfo<BackBufferHome>& home)
                         { return home.param == BackBufferHome::Image ? "Image" : "Window"; });

// Tests describe this layout by hand in their vertex elements: three floats take bytes 0 to 11, so
// the colour is declared at offset 12. A change to the fields needs the same change there.
struct WorldVertex
{
    float x, y, z;
    D3DCOLOR colour;
};

TEST_P(GLDraw, TriangleGoesThroughWorldViewProjectionWithYUp)
{
    // The position is untransformed, so it passes through the world, view and projection matrices.
    // While these are still the identity, the vertices below are clip-space positions.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    Ref<IDirect3DVertexDeclaration9> declaration;
    ASSERT_EQ(D3D_OK, Device()->CreateVertexDeclaration(elements, declaration.Out()));
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));
    ClearTo(kWhite);
    // Top-left, top-right, bottom-left of clip space: the upper-left half of the screen.
    const WorldVertex triangle[3] = {{-1, 1, 0.5f, kRed}, {1, 1, 0.5f, kRed}, {-1, -1, 0.5f, kRed}};
    ASSERT_EQ(D3D_OK, Device()->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(WorldVertex)));
    ReadBack();
    // The slanted edge runs from the top-right to the bottom-left corner, where x + y is about 64.
    // (40, 4) adds up to 44 and is inside; (60, 10) adds up to 70 and is outside.
    EXPECT_TRUE(ColourNear(At(4, 4), kRed));
    EXPECT_TRUE(ColourNear(At(4, 40), kRed));
    EXPECT_TRUE(ColourNear(At(40, 4), kRed));
    EXPECT_TRUE(ColourNear(At(60, 60), kWhite));
    EXPECT_TRUE(ColourNear(At(60, 10), kWhite));

    // Row vectors: the translation sits in the fourth row and moves the triangle right by half the screen.
    D3DMATRIX shift = d3d9test::Identity();
    shift._41 = 1.0f;
    ASSERT_EQ(D3D_OK, Device()->SetTransform(D3DTS_WORLD, &shift));
    D3DMATRIX halve = d3d9test::Identity();
    // Projection applies after world: x runs from (-1 + 1) * 0.5 = 0 to (1 + 1) * 0.5 = 1, and y
    // from -0.5 to 0.5. The corners land at about (32, 16), (64, 16) and (32, 48). In the opposite
    // order the left edge would sit at 0.5, column 48, and (34, 18) would stay white.
    halve._11 = halve._22 = 0.5f;
    ASSERT_EQ(D3D_OK, Device()->SetTransform(D3DTS_PROJECTION, &halve));
    // Without this clear the first triangle would still colour (4, 4) red.
    ClearTo(kWhite);
    ASSERT_EQ(D3D_OK, Device()->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(WorldVertex)));
    ReadBack();
    EXPECT_TRUE(ColourNear(At(4, 4), kWhite));
    EXPECT_TRUE(ColourNear(At(34, 18), kRed));
    EXPECT_TRUE(ColourNear(At(62, 30), kWhite));
}

TEST_P(GLDraw, PixelAlignedQuadCoversExactlyItsPixels)
{
    UseScreenVertices();
    ClearTo(kWhite);
    // Direct3D puts pixel centres on integers: pixels 8 to 23 span 7.5 to 23.5.
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), 7.5f, 7.5f, 23.5f, 23.5f, 0.5f, kBlue));
    ReadBack();
    // Takes the first, a middle and the last covered pixel along the top, left and bottom edges,
    // with tolerance 0 because a solid quad must leave no partly covered colour. The checks after
    // the loop look one pixel beyond each side.
    for (UINT i : {8u, 15u, 23u})
    {
        EXPECT_TRUE(ColourNear(At(i, 8), kBlue, 0)) << i;
        EXPECT_TRUE(ColourNear(At(8, i), kBlue, 0)) << i;
        EXPECT_TRUE(ColourNear(At(i, 23), kBlue, 0)) << i;
    }
    EXPECT_TRUE(ColourNear(At(7, 8), kWhite, 0));
    EXPECT_TRUE(ColourNear(At(24, 8), kWhite, 0));
    EXPECT_TRUE(ColourNear(At(8, 7), kWhite, 0));
    EXPECT_TRUE(ColourNear(At(8, 24), kWhite, 0));
}

TEST_P(GLDraw, TexelsLandOnPixelCentresEvenWithLinearFiltering)
{
    Ref<IDirect3DTexture9> texture;
    ASSERT_EQ(D3D_OK, Device()->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Out(),
                                              nullptr));
    // Pitch is the distance between rows in bytes and may exceed 16 * 4, so each row's address is
    // worked out in bytes before the cast to DWORD.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    for (UINT y = 0; y < 16; ++y)
    {
        // Each texel carries its own position: red is x * 16, green is y * 16, blue stays 0x80.
        // Texel (3, 5) is 0xFF305080 and should appear at pixel (11, 13).
        auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < 16; ++x)
            row[x] = 0xFF000080u | ((x * 16) << 16) | ((y * 16) << 8);
    }
    ASSERT_EQ(D3D_OK, texture->UnlockRect(0));
    UseScreenVertices();
    ASSERT_EQ(D3D_OK, Device()->SetTexture(0, texture.Get()));
    // Direct3D's default point filter would snap a small offset back to the right texel and hide
    // it; linear filtering turns it into a colour difference.
    ASSERT_EQ(D3D_OK, Device()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR));
    ASSERT_EQ(D3D_OK, Device()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR));
    ClearTo(0xFF000000u);
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), 7.5f, 7.5f, 23.5f, 23.5f, 0.5f, kWhite));
    ReadBack();
    // A half-pixel error would blend each texel with its neighbour (16 apart in a channel).
    for (UINT y = 0; y < 16; y += 5)
    {
        // A shift of half a texel would change red or green by about 8 between neighbours, well
        // above the tolerance of 2. The steps of 3 and 5 both reach 15, so the last column and row
        // are checked too.
        for (UINT x = 0; x < 16; x += 3)
            EXPECT_TRUE(ColourNear(At(8 + x, 8 + y), 0xFF000080u | ((x * 16) << 16) | ((y * 16) << 8), 2))
                << "texel " << x << ", " << y;
    }
}

TEST_P(GLDraw, EdgesThroughPixelCentresFollowTheTopLeftRule)
{
    UseScreenVertices();
    ClearTo(kWhite);
    // From the centre of pixel (8, 8) to the centre of pixel (24, 24): the top and left edges take
    // the pixels they run through, the bottom and right edges do not.
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), 8.0f, 8.0f, 24.0f, 24.0f, 0.5f, kRed));
    ReadBack();
    // The covered pixels are 8 to 23 each way, the same set as for a quad from 7.5 to 23.5. The
    // corners show that one of each pair of opposite edges is kept.
    for (const auto& [x, y] : std::vector<std::pair<UINT, UINT>>{{8, 8}, {23, 8}, {8, 23}, {23, 23}, {16, 8}})
        EXPECT_TRUE(ColourNear(At(x, y), kRed)) << x << ", " << y;
    for (const auto& [x, y] : std::vector<std::pair<UINT, UINT>>{{7, 16}, {16, 7}, {24, 16}, {16, 24}})
        EXPECT_TRUE(ColourNear(At(x, y), kWhite)) << x << ", " << y;
}

TEST_P(GLDraw, AQuadOverAllOfClipSpaceCoversEveryEdgePixel)
{
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    Ref<IDirect3DVertexDeclaration9> declaration;
    ASSERT_EQ(D3D_OK, Device()->CreateVertexDeclaration(elements, declaration.Out()));
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));
    ClearTo(kWhite);
    // With pixel centres on whole numbers, x = -1 and y = 1 fall on the centres of column 0 and
    // row 0, so the top-left rule decides whether these are drawn. The right and bottom edges fall
    // at 64, just past the last pixel.
    const WorldVertex quad[4] = {
        {-1, 1, 0.5f, kBlue}, {1, 1, 0.5f, kBlue}, {-1, -1, 0.5f, kBlue}, {1, -1, 0.5f, kBlue}};
    ASSERT_EQ(D3D_OK, Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(WorldVertex)));
    ReadBack();
    // Steps of 9 go from 0 to exactly 63, so all four corners are among the pixels checked.
    for (UINT i = 0; i < 64; i += 9)
    {
        EXPECT_TRUE(ColourNear(At(i, 0), kBlue)) << "top row, " << i;
        EXPECT_TRUE(ColourNear(At(0, i), kBlue)) << "left column, " << i;
        EXPECT_TRUE(ColourNear(At(i, 63), kBlue)) << "bottom row, " << i;
        EXPECT_TRUE(ColourNear(At(63, i), kBlue)) << "right column, " << i;
    }
}

TEST_P(GLDraw, ClipSpaceDepthRunsFromZeroToOne)
{
    UseScreenVertices();
    // With the depth test off, a missing band can only come from clipping, not from a comparison
    // with the cleared depth.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE));
    ClearTo(kWhite);
    const struct
    {
        // Each quad fills a band of 16 columns starting at left. OpenGL's default clip range
        // reaches down to -1, so the band at z = -0.1 would show if Direct3D's range were not
        // applied.
        float left, z;
        D3DCOLOR colour;
    } quads[] = {{-0.5f, -0.1f, kRed}, {15.5f, 0.001f, kGreen}, {31.5f, 0.999f, kBlue}, {47.5f, 1.1f, kRed}};
    for (const auto& quad : quads)
        ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), quad.left, -0.5f, quad.left + 16.0f, 63.5f,
                                                   quad.z, quad.colour));
    ReadBack();
    EXPECT_TRUE(ColourNear(At(8, 32), kWhite)) << "z below 0 is clipped";
    EXPECT_TRUE(ColourNear(At(24, 32), kGreen));
    EXPECT_TRUE(ColourNear(At(40, 32), kBlue));
    EXPECT_TRUE(ColourNear(At(56, 32), kWhite)) << "z above 1 is clipped";
}

TEST_P(GLDraw, DepthTestKeepsTheNearerSurface)
{
    UseScreenVertices();
    // Set explicitly because SetUp turns the depth test off for the Window run.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE));
    ClearTo(kWhite);
    // Under the default less-or-equal test, red at 0.5 passes against 1.0, green at 0.7 fails on
    // the left half and blue at 0.3 passes on the right. The stored depths are then 0.5 and 0.3.
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 63.5f, 63.5f, 0.5f, kRed));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 31.5f, 63.5f, 0.7f, kGreen));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), 31.5f, -0.5f, 63.5f, 63.5f, 0.3f, kBlue));
    ReadBack();
    EXPECT_TRUE(ColourNear(At(16, 32), kRed));
    EXPECT_TRUE(ColourNear(At(48, 32), kBlue));

    // There is no clear here: this part relies on the depths left by the first one. Had the
    // rejected green quad still written its 0.7, then 0.6 would fail on the left half and leave it
    // red.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZWRITEENABLE, FALSE));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 63.5f, 63.5f, 0.6f, kGreen));
    ReadBack();
    EXPECT_TRUE(ColourNear(At(16, 32), kGreen)) << "0.6 lies beyond 0.5";
    EXPECT_TRUE(ColourNear(At(48, 32), kGreen)) << "0.6 lies beyond 0.3";
}

TEST_P(GLDraw, CullModeNamesTheScreenWindingThatIsDropped)
{
    UseScreenVertices();
    const d3d9test::ScreenVertex clockwise[3] = {{-0.5f, -0.5f, 0.5f, 1, kRed, 0, 0},
                                                 {63.5f, -0.5f, 0.5f, 1, kRed, 0, 0},
                                                 {-0.5f, 63.5f, 0.5f, 1, kRed, 0, 0}};
    // Swapping the last two corners reverses the winding but covers the same area, so pixel (10,
    // 10) lies inside both triangles and tells whether either was drawn.
    const d3d9test::ScreenVertex counterClockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
    const struct
    {
        DWORD cull;
        bool clockwiseDrawn, counterClockwiseDrawn;
    } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_CULLMODE, c.cull));
        // Both arrays decay to pointers, so comparing the address with clockwise below tells which
        // winding is being drawn.
        for (const auto* triangle : {clockwise, counterClockwise})
        {
            ClearTo(kWhite);
            ASSERT_EQ(D3D_OK, Device()->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle,
                                                        sizeof(d3d9test::ScreenVertex)));
            ReadBack();
            const bool drawn = ColourNear(At(10, 10), kRed);
            EXPECT_EQ(triangle == clockwise ? c.clockwiseDrawn : c.counterClockwiseDrawn, drawn)
                << "cull mode " << c.cull << (triangle == clockwise ? ", clockwise" : ", counter-clockwise");
        }
    }
}

TEST_P(GLDraw, AlphaBlendAndAlphaTestFollowTheRenderStates)
{
    UseScreenVertices();
    ClearTo(kWhite);
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA));
    // Alpha 0x80 is 128 / 255, about 0.502. Red stays at 255, while green and blue keep 255 *
    // 0.498, about 127 or 0x7F, of the white beneath.
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), -0.5f, -0.5f, 31.5f, 63.5f, 0.5f, 0x80FF0000u));
    // Blending goes off so that the two quads on the right are decided by the alpha test alone:
    // either the whole colour is written or nothing is.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ALPHAREF, 0x80));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), 31.5f, -0.5f, 63.5f, 31.5f, 0.5f, 0x4000FF00u));
    ASSERT_EQ(D3D_OK, d3d9test::DrawScreenQuad(Device(), 31.5f, 31.5f, 63.5f, 63.5f, 0.5f, 0xC00000FFu));
    ReadBack();
    EXPECT_TRUE(ColourNear(At(16, 32), 0xFFFF7F7Fu, 2)) << "half red over white";
    EXPECT_TRUE(ColourNear(At(48, 16), kWhite)) << "alpha 0x40 fails the test";
    EXPECT_TRUE(ColourNear(At(48, 48), kBlue)) << "alpha 0xC0 passes the test";
}

// A buffer of four quads side by side, each a band of 16 columns; only some of them are ever written.
class GLBufferRanges : public GLDrawBase
{
protected:
    // Four bands of 16 columns fill the 64-pixel target exactly; Bands and WriteQuad rely on that
    // width.
    static constexpr UINT kQuads = 4;
    static constexpr UINT kQuadBytes = 4 * sizeof(d3d9test::ScreenVertex);

    // Must come before WriteQuad and DrawQuad. The stream is bound at offset 0 and stays so;
    // DrawQuad picks a quad by its first vertex instead.
    void MakeBuffer(DWORD usage)
    {
        ASSERT_EQ(D3D_OK, Device()->CreateVertexBuffer(kQuads * kQuadBytes, usage, 0, D3DPOOL_DEFAULT,
                                                       buffer_.Out(), nullptr));
        ASSERT_EQ(D3D_OK, Device()->SetStreamSource(0, buffer_.Get(), 0, sizeof(d3d9test::ScreenVertex)));
    }

    void WriteQuad(UINT quad, D3DCOLOR colour)
    {
        // Quad 3, for example, starts at 47.5 and covers columns 48 to 63.
        const float left = static_cast<float>(quad * 16) - 0.5f;
        const d3d9test::ScreenVertex vertices[4] = {{left, -0.5f, 0.5f, 1, colour, 0, 0},
                                                    {left + 16.0f, -0.5f, 0.5f, 1, colour, 0, 0},
                                                    {left, 63.5f, 0.5f, 1, colour, 0, 0},
                                                    {left + 16.0f, 63.5f, 0.5f, 1, colour, 0, 0}};
        void* bits = nullptr;
        // Locks only this quad's bytes, and without a discard flag, so the quads written earlier
        // must keep their contents. The pointer returned already stands at the start of the range,
        // so no offset is added to it.
        ASSERT_EQ(D3D_OK, buffer_->Lock(quad * kQuadBytes, kQuadBytes, &bits, 0));
        std::memcpy(bits, vertices, sizeof vertices);
        ASSERT_EQ(D3D_OK, buffer_->Unlock());
    }

    void DrawQuad(UINT quad) { ASSERT_EQ(D3D_OK, Device()->DrawPrimitive(D3DPT_TRIANGLESTRIP, quad * 4, 2)); }

    // The colour of each band, left to right.
    std::vector<D3DCOLOR> Bands() const
    {
        // Samples the middle of each band, columns 8, 24, 40 and 56, from the last ReadBack. A
        // failed read gives At's marker colour, which matches none of the expected ones.
        std::vector<D3DCOLOR> bands;
        for (UINT quad = 0; quad < kQuads; ++quad)
            bands.push_back(At(quad * 16 + 8, 32));
        return bands;
    }

    Ref<IDirect3DVertexBuffer9> buffer_;
};

// Whatever the usage, the ranges written reach the draws that read them: those written before the
// buffer's first draw and those written later beside them, while the ranges never written are not drawn.
TEST_F(GLBufferRanges, TheRangesWrittenReachTheDrawsBeforeAndAfterTheFirstDraw)
{
    const std::pair<DWORD, const char*> usages[] = {
        {0, "static"},
        {D3DUSAGE_DYNAMIC, "dynamic"},
        {D3DUSAGE_WRITEONLY, "write-only"},
        {D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, "dynamic write-only"}};
    for (const auto& [usage, name] : usages)
    {
        SCOPED_TRACE(name);
        UseScreenVertices();
        MakeBuffer(usage);
        WriteQuad(1, kBlue);
        ClearTo(kWhite);
        DrawQuad(1);
        ReadBack();
        EXPECT_EQ((std::vector<D3DCOLOR>{kWhite, kBlue, kWhite, kWhite}), Bands());

        // Quad 2 stays unwritten, so the two ranges do not touch. Drawing quad 1 again shows that
        // the later write did not disturb the earlier range.
        WriteQuad(3, kGreen);
        ClearTo(kWhite);
        DrawQuad(1);
        DrawQuad(3);
        ReadBack();
        EXPECT_EQ((std::vector<D3DCOLOR>{kWhite, kBlue, kWhite, kGreen}), Bands());
    }
}

// Pixel positions in a program, the viewport, the scissor rectangle and the rectangles of a clear all
// count rows from the top, wherever the back buffer lives.
TEST_P(GLDraw, PixelPositionsViewportScissorAndClearRectanglesCountRowsFromTheTop)
{
    constexpr const char* vertex = R"(
layout(location = D3D9_POSITION0) in vec4 position;
void main() { gl_Position = vec4(position.xyz, 1.0); }
)";
    // Dividing by 255 makes an 8-bit channel hold the pixel number itself: red is the column,
    // green the row. Blue is the height within the viewport, 0 at its top.
    constexpr const char* fragment = R"(
void main() { d3d9_FragColor = vec4(D3D9_VPOS / 255.0, D3D9_VIEWPORT_UV.y, 1.0); }
)";
    const Ref<ID3D9ShaderProgram> program = d3d9test::BuildProgram(Device(), vertex, fragment);
    ASSERT_TRUE(program);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    Ref<IDirect3DVertexDeclaration9> declaration;
    ASSERT_EQ(D3D_OK, Device()->CreateVertexDeclaration(elements, declaration.Out()));
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));
    ASSERT_EQ(D3D_OK, D3D9SetShaderProgram(Device(), program.Get()));
    ClearTo(kWhite);
    // These clears come before SetViewport and the scissor test, which would otherwise cut the
    // bands off. Right and bottom are exclusive: rows 0 to 3 and 60 to 63.
    const D3DRECT bands[2] = {{0, 0, 64, 4}, {0, 60, 64, 64}};
    ASSERT_EQ(D3D_OK, Device()->Clear(2, bands, D3DCLEAR_TARGET, kBlue, 1.0f, 0));
    // Covers columns 8 to 39 and rows 16 to 31. It lies off the target's middle, so counting rows
    // from the bottom would move it to other rows.
    const D3DVIEWPORT9 viewport{8, 16, 32, 16, 0.0f, 1.0f};
    ASSERT_EQ(D3D_OK, Device()->SetViewport(&viewport));
    // The upper half of the viewport.
    const RECT scissor{8, 16, 40, 24};
    ASSERT_EQ(D3D_OK, Device()->SetScissorRect(&scissor));
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE));
    const float quad[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    ASSERT_EQ(D3D_OK, Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]));
    ReadBack();
    for (UINT y = 16; y < 24; y += 3)
    {
        for (UINT x = 8; x < 40; x += 5)
        {
            // The viewport's top edge is at 15.5, half a pixel above the centre of row 16. Row 16
            // gives 0.5 / 16 * 255, rounded to 8, and row 19 gives 3.5 / 16 * 255, rounded to 56.
            const auto down = static_cast<D3DCOLOR>((static_cast<float>(y) - 15.5f) / 16.0f * 255.0f + 0.5f);
            EXPECT_TRUE(ColourNear(At(x, y), 0xFF000000u | (x << 16) | (y << 8) | down, 1)) << x << ", " << y;
        }
    }
    // This pixel is inside the viewport, so only the scissor test can have kept it white.
    EXPECT_TRUE(ColourNear(At(20, 28), kWhite, 0)) << "below the scissor rectangle";
    EXPECT_TRUE(ColourNear(At(4, 20), kWhite, 0)) << "left of the viewport";
    EXPECT_TRUE(ColourNear(At(20, 10), kWhite, 0)) << "above the viewport";
    EXPECT_TRUE(ColourNear(At(20, 2), kBlue, 0)) << "the top band";
    EXPECT_TRUE(ColourNear(At(20, 62), kBlue, 0)) << "the bottom band";
}

TEST_P(GLDraw, ClearIgnoresTheColourWriteMask)
{
    // A mask of 0 stops draws from writing any channel, but a Direct3D clear writes regardless.
    // OpenGL's glClear obeys its colour mask, so the mask must not carry over to the clear.
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_COLORWRITEENABLE, 0));
    ClearTo(kGreen);
    ReadBack();
    EXPECT_TRUE(ColourNear(At(32, 32), kGreen, 0));
}

} // namespace
