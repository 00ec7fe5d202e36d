// Point sprites on llvmpipe, in the back buffer's image and in the window: sized by the program or
// by the render state, their texture coordinates from the top-left corner on screen, and the part of
// a sprite inside the viewport drawn even when its centre lies outside it, never beyond the viewport.

#include "platform/d3d9/tests/GLDeviceFixture.h"

#include <algorithm>

namespace
{
using d3d9test::Ref;

constexpr D3DCOLOR kBlack = 0xFF000000u;

// Placement in clip space (x, y) and the side in pixels.
constexpr const char* kSizedPointVertex = R"(
layout(location = D3D9_TEXCOORD1) in vec4 placement;
void main()
{
    gl_Position = vec4(placement.xy, 0.5, 1.0);
    gl_PointSize = placement.z;
}
)";

constexpr const char* kUnsizedPointVertex = R"(
layout(location = D3D9_TEXCOORD1) in vec4 placement;
void main() { gl_Position = vec4(placement.xy, 0.5, 1.0); }
)";

// Red along the sprite's x, green along its y, blue everywhere.
constexpr const char* kSpriteCoordFragment = R"(
void main() { d3d9_FragColor = vec4(D3D9_SPRITECOORD, 1.0, 1.0); }
)";

struct Point
{
    float x, y, size, unused;
};

// The clip-space x or y of a pixel position of the 64-pixel back buffer, as Direct3D counts them.
constexpr float ClipX(float pixel)
{
    return pixel / 32.0f - 1.0f;
}
constexpr float ClipY(float pixel)
{
    return 1.0f - pixel / 32.0f;
}

class GLPointSprite : public d3d9test::GLDeviceTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE));
        // After a present the back buffer lives in the window, rows bottom first.
        if (GetParam())
        {
            ASSERT_EQ(D3D_OK, Device()->Present(nullptr, nullptr, nullptr, nullptr));
        }
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                              D3DDECL_END()};
        ASSERT_EQ(D3D_OK, Device()->CreateVertexDeclaration(elements, declaration_.Out()));
        ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration_.Get()));
        ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE));
        ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0));
        Use(kSizedPointVertex);
    }

    void Use(const char* vertex)
    {
        program_ = d3d9test::BuildProgram(Device(), vertex, kSpriteCoordFragment);
        ASSERT_TRUE(program_);
        ASSERT_EQ(D3D_OK, D3D9SetShaderProgram(Device(), program_.Get()));
    }

    void Draw(const Point& point)
    {
        ASSERT_EQ(D3D_OK, Device()->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(Point)));
        ReadBack();
    }

    bool Drawn(UINT x, UINT y) const { return At(x, y) != kBlack; }

    // The drawn pixels' bounding rectangle, right and bottom exclusive; empty when none is drawn.
    RECT DrawnRect() const
    {
        RECT r{LONG{kSize}, LONG{kSize}, 0, 0};
        for (UINT y = 0; y < kSize; ++y)
            for (UINT x = 0; x < kSize; ++x)
                if (Drawn(x, y))
                {
                    r.left = std::min<LONG>(r.left, static_cast<LONG>(x));
                    r.top = std::min<LONG>(r.top, static_cast<LONG>(y));
                    r.right = std::max<LONG>(r.right, static_cast<LONG>(x) + 1);
                    r.bottom = std::max<LONG>(r.bottom, static_cast<LONG>(y) + 1);
                }
        return r;
    }

    Ref<ID3D9ShaderProgram> program_;
    Ref<IDirect3DVertexDeclaration9> declaration_;
};

INSTANTIATE_TEST_SUITE_P(BackBuffer, GLPointSprite, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& window)
                         { return window.param ? "Window" : "Image"; });

// llvmpipe's points overstep a scissor or viewport edge at the bottom on screen by one row, with or
// without the widened viewport (triangles do not): that row is allowed where the draw is cut there.
void ExpectRect(const RECT& actual, const RECT& expected, bool cutAtBottom = false)
{
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    if (cutAtBottom)
    {
        EXPECT_GE(actual.bottom, expected.bottom);
        EXPECT_LE(actual.bottom, expected.bottom + 1);
    }
    else
        EXPECT_EQ(expected.bottom, actual.bottom);
}

TEST_P(GLPointSprite, ProgramSizesTheSquareAndItsCoordinatesStartTopLeft)
{
    // Centred on pixel 20 across and 40 down (Direct3D's pixel centres are whole numbers), 8 wide.
    Draw(Point{ClipX(20.0f), ClipY(40.0f), 8.0f, 0.0f});
    ExpectRect(DrawnRect(), RECT{16, 36, 24, 44});
    const auto channel = [this](UINT x, UINT y, int shift) { return (At(x, y) >> shift) & 0xFFu; };
    // Red grows rightwards, green downwards, on screen.
    EXPECT_LT(channel(16, 36, 16), 32u);
    EXPECT_LT(channel(16, 36, 8), 32u);
    EXPECT_GT(channel(23, 36, 16), 192u);
    EXPECT_LT(channel(23, 36, 8), 32u);
    EXPECT_LT(channel(16, 43, 16), 32u);
    EXPECT_GT(channel(16, 43, 8), 192u);
}

TEST_P(GLPointSprite, RenderStateSizesThePointsOfAProgramThatDoesNot)
{
    Use(kUnsizedPointVertex);
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_POINTSIZE, D3D9FloatToDword(6.0f)));
    Draw(Point{ClipX(30.0f), ClipY(10.0f), 20.0f, 0.0f});
    ExpectRect(DrawnRect(), RECT{27, 7, 33, 13});
}

struct EdgeCase
{
    const char* name;
    Point point;
    D3DVIEWPORT9 view;
    RECT drawn;
    bool cutAtBottom;
};

// A sprite whose centre lies outside the viewport still shows the part of it inside, and nothing of
// it reaches beyond the viewport into the rest of the target.
TEST_P(GLPointSprite, ShowsThePartInsideTheViewportWhereverTheCentreLies)
{
    const D3DVIEWPORT9 whole{0, 0, 64, 64, 0.0f, 1.0f};
    const D3DVIEWPORT9 inner{16, 16, 32, 32, 0.0f, 1.0f};
    // Positions in the inner viewport's clip space are those of the whole target halved.
    const EdgeCase cases[] = {
        {"left of the target", {ClipX(-2.0f), ClipY(30.0f), 12.0f, 0.0f}, whole, {0, 24, 4, 36}, false},
        {"above the target", {ClipX(40.0f), ClipY(-3.0f), 12.0f, 0.0f}, whole, {34, 0, 46, 3}, false},
        {"right of the target", {ClipX(67.0f), ClipY(30.0f), 12.0f, 0.0f}, whole, {61, 24, 64, 36}, false},
        {"below the target", {ClipX(40.0f), ClipY(66.0f), 12.0f, 0.0f}, whole, {34, 60, 46, 64}, false},
        {"left of a viewport", {-1.125f, 0.0f, 12.0f, 0.0f}, inner, {16, 26, 20, 38}, false},
        {"across a viewport's corner", {1.0f, 1.0f, 12.0f, 0.0f}, inner, {42, 16, 48, 22}, false},
        {"below a viewport", {0.0f, -1.25f, 20.0f, 0.0f}, inner, {22, 42, 42, 48}, true},
        {"right of a viewport", {1.25f, 0.0f, 20.0f, 0.0f}, inner, {42, 22, 48, 42}, false},
    };
    for (const EdgeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(D3D_OK, Device()->SetViewport(&whole));
        ASSERT_EQ(D3D_OK, Device()->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0));
        ASSERT_EQ(D3D_OK, Device()->SetViewport(&c.view));
        Draw(c.point);
        ExpectRect(DrawnRect(), c.drawn, c.cutAtBottom);
    }
}

TEST_P(GLPointSprite, KeepsInsideTheScissorRectangle)
{
    ASSERT_EQ(D3D_OK, Device()->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE));
    const RECT scissor{20, 0, 64, 34};
    ASSERT_EQ(D3D_OK, Device()->SetScissorRect(&scissor));
    Draw(Point{ClipX(20.0f), ClipY(30.0f), 16.0f, 0.0f});
    ExpectRect(DrawnRect(), RECT{20, 22, 28, 34}, true);
}

using GLPointCaps = d3d9test::GLDeviceTest;

TEST_F(GLPointCaps, GiveTheLargestPointTheDriverDraws)
{
    D3DCAPS9 caps{};
    ASSERT_EQ(D3D_OK, Device()->GetDeviceCaps(&caps));
    EXPECT_GE(caps.MaxPointSize, 64.0f);
}

} // namespace
