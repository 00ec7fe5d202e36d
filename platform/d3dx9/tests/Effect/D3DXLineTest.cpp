// The line object: the quads it draws for a polyline (null device log), the pixels they cover on
// OpenGL, and the device state it leaves as it found it.

#include "platform/d3dx9/Effect/D3DXLine.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3dx9/tests/Effect/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using d3d9test::ColourNear;
using fxtest::Ref;

// Has to match the layout of the vertices the line object draws, because logged bytes are copied
// straight into it. `across` is the signed distance from the middle of the line.
struct LoggedVertex
{
    float x, y, across;
    D3DCOLOR colour;
};

// Runs the line object on a device that records draws and shows nothing, so the vertices can be
// read back. Members are destroyed in reverse order, so line_ goes before the device it was
// created on.
class D3DXLineNull : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device_.Created());
        ASSERT_EQ(D3D_OK, D3DXCreateLine(device_.Get(), line_.Out()));
        // Empties the log after creation, so that what a test finds there comes from its own
        // calls.
        D3D9TestClearDrawLog(device_.Get());
    }

    // Vertices of the newest draw in the log. The result is empty if there is no draw, if it is of
    // another kind or if its stride differs, so callers check the size before indexing.
    std::vector<LoggedVertex> LastDraw() const
    {
        std::vector<LoggedVertex> vertices;
        const UINT size = D3D9TestDrawLogSize(device_.Get());
        // The size is unsigned, so size - 1 on an empty log would wrap to a huge index.
        const D3D9DrawRecord* record = size ? D3D9TestDrawLogEntry(device_.Get(), size - 1) : nullptr;
        if (!record || record->Kind != D3D9LogKind::DrawPrimitiveUP ||
            record->VertexStride != sizeof(LoggedVertex))
            return vertices;
        vertices.resize(record->VertexData.size() / sizeof(LoggedVertex));
        std::memcpy(vertices.data(), record->VertexData.data(), vertices.size() * sizeof(LoggedVertex));
        return vertices;
    }

    d3d9test::TestDevice device_{fxtest::DeviceOf(D3D9Backend::Null)};
    Ref<ID3DXLine> line_;
};

TEST_F(D3DXLineNull, EachSegmentBecomesAQuadOfTheWidth)
{
    ASSERT_EQ(D3D_OK, line_->SetWidth(4.0f));
    // The repeated point makes an empty segment, which draws nothing.
    const D3DXVECTOR2 points[4] = {{10, 10}, {20, 10}, {20, 10}, {20, 30}};
    ASSERT_EQ(D3D_OK, line_->Draw(points, 4, 0xFF00FF00u));
    const std::vector<LoggedVertex> v = LastDraw();
    // Three segments less the empty one leave two quads of two triangles, 2 * 6 = 12 vertices. It
    // is an ASSERT because the loops below index up to 11.
    ASSERT_EQ(12u, v.size());
    for (size_t i = 0; i < 6; ++i)
    {
        // Half the width lies on each side: 10 - 2 = 8 and 10 + 2 = 12. The ends stay at x = 10
        // and 20, so the quad is not made longer by the width.
        EXPECT_TRUE(v[i].y == 8.0f || v[i].y == 12.0f) << v[i].y;
        EXPECT_TRUE(v[i].x == 10.0f || v[i].x == 20.0f) << v[i].x;
        EXPECT_EQ(2.0f, std::abs(v[i].across));
        EXPECT_EQ(0xFF00FF00u, v[i].colour);
    }
    // The second quad runs down x = 20, so its sides are at 18 and 22.
    for (size_t i = 6; i < 12; ++i)
        EXPECT_TRUE(v[i].x == 18.0f || v[i].x == 22.0f) << v[i].x;
}

TEST_F(D3DXLineNull, ArgumentsAreChecked)
{
    const D3DXVECTOR2 one[1] = {{1, 1}};
    // A line needs at least two points.
    EXPECT_EQ(D3DERR_INVALIDCALL, line_->Draw(one, 1, 0xFFFFFFFFu));
    EXPECT_EQ(D3DERR_INVALIDCALL, line_->Draw(nullptr, 2, 0xFFFFFFFFu));
    EXPECT_EQ(D3DERR_INVALIDCALL, line_->SetWidth(0.0f));
    EXPECT_EQ(D3DERR_INVALIDCALL, line_->SetWidth(-1.0f));
    // The rejected widths must leave the old one in place, here the initial 1.
    EXPECT_EQ(1.0f, line_->GetWidth());
    // Begin and End must pair up: End without an open Begin fails, and so does a second Begin.
    EXPECT_EQ(D3DERR_INVALIDCALL, line_->End());
    ASSERT_EQ(D3D_OK, line_->Begin());
    EXPECT_EQ(D3DERR_INVALIDCALL, line_->Begin());
    EXPECT_EQ(D3D_OK, line_->OnLostDevice()) << "ends the open Begin";
    EXPECT_EQ(D3DERR_INVALIDCALL, line_->End());
    EXPECT_EQ(D3D_OK, line_->OnResetDevice());
    Ref<IDirect3DDevice9> device;
    ASSERT_EQ(D3D_OK, line_->GetDevice(device.Out()));
    EXPECT_EQ(device_.Get(), device.Get());
}

// Sets states that differ from the ones the line uses, so a state that was not put back cannot
// pass by chance.
TEST_F(D3DXLineNull, EndPutsBackTheStatesProgramAndDeclarationItChanged)
{
    Ref<IDirect3DVertexDeclaration9> declaration = fxtest::QuadDeclaration(device_.Get());
    ASSERT_EQ(D3D_OK, device_->SetVertexDeclaration(declaration.Get()));
    ASSERT_EQ(D3D_OK, device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE));
    ASSERT_EQ(D3D_OK, device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW));
    const D3DXVECTOR2 points[2] = {{0, 0}, {5, 5}};
    ASSERT_EQ(D3D_OK, line_->Begin());
    ASSERT_EQ(D3D_OK, line_->Draw(points, 2, 0x80FFFFFFu));
    // The record keeps the states as they were at the draw, which shows that the line really
    // changed them between Begin and End.
    const D3D9DrawRecord* draw = D3D9TestDrawLogEntry(device_.Get(), D3D9TestDrawLogSize(device_.Get()) - 1);
    ASSERT_NE(nullptr, draw);
    EXPECT_EQ(static_cast<DWORD>(TRUE), draw->RenderStates[D3DRS_ALPHABLENDENABLE]);
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_NONE), draw->RenderStates[D3DRS_CULLMODE]);
    EXPECT_NE(declaration.Get(), draw->Declaration);
    ASSERT_EQ(D3D_OK, line_->End());

    DWORD value = 0;
    device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(static_cast<DWORD>(FALSE), value);
    device_->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CW), value);
    Ref<IDirect3DVertexDeclaration9> current;
    ASSERT_EQ(D3D_OK, device_->GetVertexDeclaration(current.Out()));
    EXPECT_EQ(declaration.Get(), current.Get());
    // The test set no shader program, so putting back the old one means none is bound.
    Ref<ID3D9ShaderProgram> program;
    ASSERT_EQ(D3D_OK, D3D9GetShaderProgram(device_.Get(), program.Out()));
    EXPECT_FALSE(program);
}

// Draws with a real backend and judges the line by the pixels of a 64 by 64 image cleared to
// opaque black.
class D3DXLineGL : public ::testing::Test
{
protected:
    static constexpr UINT kSize = 64;

    void SetUp() override
    {
        ASSERT_TRUE(device_.Created()) << std::hex << device_.CreationResult();
        ASSERT_EQ(D3D_OK, D3DXCreateLine(device_.Get(), line_.Out()));
        ASSERT_EQ(D3D_OK, device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0));
    }

    // Draws white from x = 4 to x = 20 without a Begin, so Draw also has to work alone. A failed
    // ASSERT leaves just this helper, and the calling test goes on.
    void DrawHorizontal(float y, float width, bool antialias)
    {
        ASSERT_EQ(D3D_OK, line_->SetWidth(width));
        ASSERT_EQ(D3D_OK, line_->SetAntialias(antialias ? TRUE : FALSE));
        const D3DXVECTOR2 points[2] = {{4, y}, {20, y}};
        ASSERT_EQ(D3D_OK, line_->Draw(points, 2, 0xFFFFFFFFu));
    }

    // Pixels are stored row by row. pixels_ must have been read back first, and the coordinates
    // are not checked against kSize.
    D3DCOLOR At(UINT x, UINT y) const { return pixels_[y * kSize + x]; }

    d3d9test::TestDevice device_{fxtest::DeviceOf(D3D9Backend::OpenGL)};
    Ref<ID3DXLine> line_;
    std::vector<D3DCOLOR> pixels_;
};

TEST_F(D3DXLineGL, LinesCoverThePixelsOfTheirWidth)
{
    // Pixel centres are at whole numbers, so width 1 at y = 10 spans 9.5 to 10.5 and covers row 10
    // alone. Width 5 at y = 30 spans 27.5 to 32.5 and covers rows 28 to 32.
    DrawHorizontal(10.0f, 1.0f, false);
    DrawHorizontal(30.0f, 5.0f, false);
    pixels_ = d3d9test::ReadBackBuffer(device_.Get());
    ASSERT_EQ(kSize * kSize, pixels_.size());
    EXPECT_TRUE(ColourNear(At(4, 10), 0xFFFFFFFFu)) << "pixel centres lie on whole coordinates";
    EXPECT_TRUE(ColourNear(At(19, 10), 0xFFFFFFFFu));
    // The centre of pixel 4 lies on the left edge and is drawn, while that of pixel 20 lies on the
    // right edge and is not. Joined segments therefore do not both draw the shared column.
    EXPECT_TRUE(ColourNear(At(20, 10), 0xFF000000u)) << "the end point is not drawn";
    EXPECT_TRUE(ColourNear(At(3, 10), 0xFF000000u));
    EXPECT_TRUE(ColourNear(At(12, 9), 0xFF000000u));
    EXPECT_TRUE(ColourNear(At(12, 11), 0xFF000000u));
    for (UINT y = 28; y <= 32; ++y)
        EXPECT_TRUE(ColourNear(At(12, y), 0xFFFFFFFFu)) << y;
    EXPECT_TRUE(ColourNear(At(12, 27), 0xFF000000u));
    EXPECT_TRUE(ColourNear(At(12, 33), 0xFF000000u));
}

TEST_F(D3DXLineGL, AntialiasingSharesALineBetweenTheRowsItStraddles)
{
    // The span 39.75 to 40.75 contains the centre of row 40 but not that of row 41, so without
    // antialiasing row 40 gets the whole line.
    DrawHorizontal(40.25f, 1.0f, false);
    // The span 50 to 51 covers half of row 50 and half of row 51. Half of 255 is about 0x80, and
    // the tolerance of 4 allows for rounding in the blend.
    DrawHorizontal(50.5f, 1.0f, true);
    pixels_ = d3d9test::ReadBackBuffer(device_.Get());
    ASSERT_EQ(kSize * kSize, pixels_.size());
    EXPECT_TRUE(ColourNear(At(12, 40), 0xFFFFFFFFu))
        << "a hard edge gives the line to the row whose centre it covers";
    EXPECT_TRUE(ColourNear(At(12, 41), 0xFF000000u));
    EXPECT_TRUE(ColourNear(At(12, 50), 0xFF808080u, 4)) << "a soft line is half in each row";
    EXPECT_TRUE(ColourNear(At(12, 51), 0xFF808080u, 4));
    EXPECT_TRUE(ColourNear(At(12, 49), 0xFF000000u));
}

} // namespace
