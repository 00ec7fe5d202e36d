// The wide-line renderer on the null device: the strip each polyline becomes, batches by width and
// their order, the falloff textures and when they are rebuilt, batches kept within 16-bit indices,
// and widths that draw nothing.

#include "coreengine/Graphics/Render/LineRender.h"
#include "coreengine/tests/Graphics/RenderTestSupport.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"

#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

using graphics_test::RenderTest;

// Gives the tests a line renderer whose viewport covers the whole m_nWidth by m_nHeight screen.
// They read the vertices, indices and batches before Flush, which empties them, and the logged
// draws after it.
class LineRenderTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        const D3DVIEWPORT9 screen{0, 0, m_nWidth, m_nHeight, 0.0f, 1.0f};
        m_Device->SetViewport(&screen);
        ASSERT_EQ(1, m_Lines.Initialize(m_Device->GetDeviceWrapper()));
    }
    void TearDown() override
    {
        // The reverse of SetUp: the renderer lets go of its device objects before the base class
        // tears down.
        m_Lines.Release();
        RenderTest::TearDown();
    }

    // Queues a white line along y with its points 10 pixels apart: 1,000 points from x = 0 end at
    // x = 9,990.
    void AddHorizontal(float x, float y, float width, unsigned points = 2)
    {
        std::vector<float> xy;
        for (unsigned i = 0; i < points; ++i)
        {
            xy.push_back(x + 10.0f * static_cast<float>(i));
            xy.push_back(y);
        }
        m_Lines.AddPolyline(xy.data(), points, 0xFFFFFFFFu, width);
    }

    // Reads back one row of one-byte falloff texels. A missing texture or a failed lock gives an
    // empty vector, which fails the caller's comparison instead of reading through null.
    std::vector<std::uint8_t> TextureTexels(int index)
    {
        std::vector<std::uint8_t> texels(CLineRender::kFalloffTexels);
        D3DLOCKED_RECT locked{};
        CWGraphicsTexture* texture = m_Lines.GetFalloffTexture(index);
        if (!texture || !texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))
            return {};
        std::memcpy(texels.data(), locked.pBits, texels.size());
        texture->UnlockRect(0);
        return texels;
    }

    CLineRender m_Lines;
};

TEST_F(LineRenderTest, APolylineIsAQuadPerSegmentWithAJointWedgeBetween)
{
    AddHorizontal(0, 0, 2.0f, 2);
    EXPECT_EQ(4, m_Lines.GetVertices().GetSize());
    EXPECT_EQ(6, m_Lines.GetIndices().GetSize());
    m_Lines.Flush();

    // Two segments and one corner: 4 + 4 vertices for the quads and 1 for the joint make 9, and 6
    // + 6 + 3 indices make 15.
    const float points[] = {10, 10, 20, 10, 20, 20};
    m_Lines.AddPolyline(points, 3, 0xFF102030u, 3.0f);
    ASSERT_EQ(9, m_Lines.GetVertices().GetSize());
    const std::vector<std::uint16_t> indices(m_Lines.GetIndices().begin(), m_Lines.GetIndices().end());
    // The wedge joins vertex 5 of the second quad at (22, 10), the centre vertex 8 at (20, 10) and
    // vertex 2 of the first quad at (20, 8), closing the gap on the outer side of the turn.
    EXPECT_EQ((std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 5, 8, 2}), indices);
    const auto& v = m_Lines.GetVertices();
    // Half width 2: the soft edge adds a pixel.
    EXPECT_FLOAT_EQ(12.0f, v[0].y);
    EXPECT_FLOAT_EQ(8.0f, v[1].y);
    // The two edges read the falloff a whole texture apart, at 1/128 and 1 + 1/128; the joint's
    // centre reads it at 0.5, where the ramp is full.
    EXPECT_FLOAT_EQ(1.0078125f, v[0].u);
    EXPECT_FLOAT_EQ(0.0078125f, v[1].u);
    EXPECT_FLOAT_EQ(18.0f, v[4].x) << "the second segment runs downwards";
    EXPECT_FLOAT_EQ(20.0f, v[8].x);
    EXPECT_FLOAT_EQ(10.0f, v[8].y);
    EXPECT_FLOAT_EQ(0.5f, v[8].u);
    EXPECT_EQ(0xFF102030u, v[8].Color);
}

TEST_F(LineRenderTest, PolylinesOfOneWidthInARowShareABatchAndBatchesDrawInOrderOfWidth)
{
    AddHorizontal(10, 0, 2.0f);
    AddHorizontal(20, 0, 2.0f);
    ASSERT_EQ(1, m_Lines.GetBatches().GetSize());
    EXPECT_EQ(8u, m_Lines.GetBatches()[0].nVertexCount);
    EXPECT_EQ(std::uint16_t{4}, m_Lines.GetIndices()[6]) << "indices count from the batch's first vertex";
    m_Lines.Flush();

    AddHorizontal(100, 0, 2.0f);
    // The line of width 3 in between keeps the two lines of width 2 in separate batches.
    AddHorizontal(200, 0, 3.0f);
    AddHorizontal(300, 0, 2.0f);
    ASSERT_EQ(3, m_Lines.GetBatches().GetSize());
    ClearDraws();
    m_Lines.Flush();
    const auto draws = Draws(D3D9LogKind::DrawIndexedPrimitiveUP);
    ASSERT_EQ(3u, draws.size());
    std::vector<float> firstX;
    for (const D3D9DrawRecord& draw : draws)
    {
        EXPECT_EQ(16u, draw.VertexStride);
        EXPECT_EQ(D3DFMT_INDEX16, draw.IndexFormat);
        EXPECT_EQ(2u, draw.PrimitiveCount);
        // The first vertex lies at the polyline's start, so its x tells which line a draw holds.
        float x = 0.0f;
        std::memcpy(&x, draw.VertexData.data(), sizeof(x));
        firstX.push_back(x);
    }
    // The batches of width 2 draw first, in the order they were added, so the line at 300
    // overtakes the one at 200.
    EXPECT_EQ((std::vector<float>{100, 300, 200}), firstX);
    EXPECT_EQ(0, m_Lines.GetBatches().GetSize());
    EXPECT_EQ(0, m_Lines.GetVertices().GetSize());
}

TEST_F(LineRenderTest, FalloffRampsShortenWithWidthUntilEightPixels)
{
    std::uint8_t texels[CLineRender::kFalloffTexels];
    // At width 1 the ramp takes 28 texels: 255 / 28 is 9.1 a step, cut to 9, 18 and, at texel 27,
    // 245. The row mirrors over 64 texels, so texel 36, 28 from the end, is still full and texel
    // 63 equals texel 1.
    CLineRender::ComputeFalloff(1.0f, texels);
    EXPECT_EQ(0, texels[0]);
    EXPECT_EQ(9, texels[1]);
    EXPECT_EQ(18, texels[2]);
    EXPECT_EQ(245, texels[27]);
    for (int c = 28; c <= 36; ++c)
        EXPECT_EQ(255, texels[c]) << c;
    EXPECT_EQ(9, texels[63]);

    // At width 7 the ramp is down to 4 texels, 63.75 a step.
    CLineRender::ComputeFalloff(7.0f, texels);
    EXPECT_EQ((std::array<int, 5>{0, 63, 127, 191, 255}),
              (std::array<int, 5>{texels[0], texels[1], texels[2], texels[3], texels[4]}));
    EXPECT_EQ(63, texels[63]);
    EXPECT_EQ(255, texels[59]);

    // Widths 8 and 20 share one ramp of 8 texels, 255 / 8 = 31.9 a step.
    for (float width : {8.0f, 20.0f})
    {
        CLineRender::ComputeFalloff(width, texels);
        EXPECT_EQ(31, texels[1]) << width;
        EXPECT_EQ(255, texels[8]) << width;
        EXPECT_EQ(255, texels[56]) << width;
        EXPECT_EQ(31, texels[63]) << width;
    }
}

TEST_F(LineRenderTest, TwoWidthsEveryFrameBuildTheirTexturesOnlyInTheFirst)
{
    for (int frame = 0; frame < 3; ++frame)
    {
        AddHorizontal(0, 0, 2.0f);
        AddHorizontal(0, 10, 3.0f);
        m_Lines.Flush();
        // The count runs on over the frames, so it stays at 2 only if both widths find their
        // textures from the frame before.
        EXPECT_EQ(2, m_Lines.GetTextureBuildCount()) << "frame " << frame;
    }
    std::uint8_t expected[CLineRender::kFalloffTexels];
    CLineRender::ComputeFalloff(m_Lines.GetTextureWidth(0), expected);
    EXPECT_EQ(std::vector<std::uint8_t>(expected, expected + CLineRender::kFalloffTexels), TextureTexels(0));

    // A third width rebuilds a texture at every change of width.
    AddHorizontal(0, 0, 2.0f);
    AddHorizontal(0, 10, 3.0f);
    AddHorizontal(0, 20, 5.0f);
    m_Lines.Flush();
    EXPECT_EQ(3, m_Lines.GetTextureBuildCount());
    // Width 5 took the texture that held width 2, so drawing width 2 again costs a fourth build.
    AddHorizontal(0, 0, 2.0f);
    m_Lines.Flush();
    EXPECT_EQ(4, m_Lines.GetTextureBuildCount());

    // A device loss forgets the widths, and the rebuilt textures are filled again on first use.
    m_Lines.OnLostDevice();
    EXPECT_EQ(nullptr, m_Lines.GetFalloffTexture(0));
    ASSERT_EQ(1, m_Lines.CreateTextures());
    AddHorizontal(0, 0, 2.0f);
    m_Lines.Flush();
    EXPECT_EQ(5, m_Lines.GetTextureBuildCount());
}

TEST_F(LineRenderTest, ABatchNeverPassesSixteenBitIndices)
{
    // 14 polylines of 1,000 points take 69,916 vertices together.
    for (int i = 0; i < 14; ++i)
        AddHorizontal(0, static_cast<float>(i), 2.0f, 1000);
    // One polyline longer than a batch holds on its own.
    AddHorizontal(0, 500, 2.0f, 20000);
    // The long polyline alone needs 19,999 * 4 + 19,998 = 99,994 vertices, more than 16 bits can
    // index, so it has to be split within itself.
    unsigned total = 0;
    for (const CLineRender::TLineBatch& batch : m_Lines.GetBatches())
    {
        EXPECT_LE(batch.nVertexCount, CLineRender::kMaxBatchVertices);
        for (unsigned i = 0; i < batch.nIndexCount; ++i)
            ASSERT_LT(m_Lines.GetIndices()[static_cast<int>(batch.nFirstIndex + i)], batch.nVertexCount);
        total += batch.nVertexCount;
    }
    // Some 170,000 vertices can't fit in two batches when a 16-bit index reaches 65,536 at most.
    EXPECT_GE(m_Lines.GetBatches().GetSize(), 3);
    EXPECT_EQ(static_cast<unsigned>(m_Lines.GetVertices().GetSize()), total);
    // Taken before Flush, which empties the list.
    const std::size_t batches = static_cast<std::size_t>(m_Lines.GetBatches().GetSize());
    ClearDraws();
    m_Lines.Flush();
    EXPECT_EQ(batches, Draws(D3D9LogKind::DrawIndexedPrimitiveUP).size());
}

// NaN fails every comparison and infinity passes a test for being above zero, so each needs
// refusing beside zero and negative widths. A single point has no segment to draw.
TEST_F(LineRenderTest, WidthsThatAreNotPositiveNumbersAndSinglePointsAddNothing)
{
    for (float width :
         {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        AddHorizontal(0, 0, width);
    AddHorizontal(0, 0, 2.0f, 1);
    m_Lines.AddPolyline(nullptr, 2, 0, 2.0f);
    EXPECT_EQ(0, m_Lines.GetBatches().GetSize());
    EXPECT_EQ(0, m_Lines.GetVertices().GetSize());
    ClearDraws();
    m_Lines.Flush();
    EXPECT_TRUE(Draws(D3D9LogKind::DrawIndexedPrimitiveUP).empty());
}

// The projection takes pixels to clip space and the viewport from SetUp takes them back, so (100,
// 50) returns to itself. Width 2 has a half width of 1.5 with its soft edge, which puts the first
// vertex at y = 51.5.
TEST_F(LineRenderTest, TransformedPointsThroughTheProjectionLandOnTheirPixels)
{
    D3DXMATRIX projection;
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, static_cast<float>(m_nWidth), static_cast<float>(m_nHeight),
                               0.0f, 0.0001f, 1.0f);
    const float points[] = {100, 50, 0.5f, 300, 50, 0.5f};
    m_Lines.AddTransformedPolyline(points, 2, &projection, 0xFFFFFFFFu, 2.0f);
    ASSERT_EQ(4, m_Lines.GetVertices().GetSize());
    EXPECT_NEAR(100.0f, m_Lines.GetVertices()[0].x, 1e-3f);
    EXPECT_NEAR(51.5f, m_Lines.GetVertices()[0].y, 1e-3f);
    EXPECT_NEAR(300.0f, m_Lines.GetVertices()[3].x, 1e-3f);
}

// Initialize is never called here, so both adding and Flush have to cope without a device.
TEST(LineRenderWithoutDeviceTest, AddsNothing)
{
    CLineRender lines;
    const float points[] = {0, 0, 10, 10};
    lines.AddPolyline(points, 2, 0, 2.0f);
    EXPECT_EQ(0, lines.GetBatches().GetSize());
    lines.Flush();
}

} // namespace
