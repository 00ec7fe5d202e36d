// The cover of a picture drawn under an alpha test: the tiles a kept texel reaches at any mip level
// the cover is cut for, and the main layer's quad cut to them.
#include "powder/Render/PictureCover.h"
#include "powder/Render/CutOutMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr std::uint8_t kKept = 2;

struct TPicture
{
    unsigned nWidth;
    unsigned nHeight;
    std::vector<std::uint32_t> texels;
    void Put(unsigned x, unsigned y, std::uint8_t alpha)
    {
        texels[y * nWidth + x] = std::uint32_t{alpha} << 24;
    }
};

TPicture Clear(unsigned nWidth, unsigned nHeight)
{
    return TPicture{nWidth, nHeight,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(nWidth) * nHeight, 0)};
}

// The next level down, each texel the mean of four (as a box-filtered mip chain holds it).
TPicture Halved(const TPicture& p)
{
    TPicture half = Clear(std::max(1u, p.nWidth / 2), std::max(1u, p.nHeight / 2));
    for (unsigned y = 0; y < half.nHeight; ++y)
        for (unsigned x = 0; x < half.nWidth; ++x)
        {
            unsigned sum = 0;
            for (unsigned k = 0; k < 4; ++k)
                sum += p.texels[(2 * y + k / 2) * p.nWidth + 2 * x + k % 2] >> 24;
            half.Put(x, y, static_cast<std::uint8_t>((sum + 2) / 4));
        }
    return half;
}

std::vector<TBlockAlpha> Levels(const TPicture& top, unsigned nLevels)
{
    std::vector<TBlockAlpha> levels;
    TPicture level = top;
    for (unsigned k = 0; k < nLevels; ++k)
    {
        levels.push_back(BlockAlphaOfTexels(level.texels.data(), level.nWidth, level.nHeight, level.nWidth));
        level = Halved(level);
    }
    return levels;
}

bool Inside(const std::vector<TTexelRect>& rects, int x, int y)
{
    for (const TTexelRect& r : rects)
        if (x >= static_cast<int>(r.x0) && x < static_cast<int>(r.x1) && y >= static_cast<int>(r.y0) &&
            y < static_cast<int>(r.y1))
            return true;
    return false;
}

// Every top-level texel that linear filtering of the level mixes with a kept texel of that level (its
// own and those one texel of the level away) lies in the cover.
void ExpectCoversEveryReach(const TPicture& top, unsigned nLevels, const std::vector<TTexelRect>& rects)
{
    TPicture level = top;
    for (unsigned k = 0; k < nLevels; ++k)
    {
        const int scale = 1 << k;
        for (unsigned y = 0; y < level.nHeight; ++y)
            for (unsigned x = 0; x < level.nWidth; ++x)
            {
                if ((level.texels[y * level.nWidth + x] >> 24) < kKept)
                    continue;
                for (int ty = (static_cast<int>(y) - 1) * scale; ty < (static_cast<int>(y) + 2) * scale; ++ty)
                    for (int tx = (static_cast<int>(x) - 1) * scale; tx < (static_cast<int>(x) + 2) * scale;
                         ++tx)
                    {
                        if (tx < 0 || ty < 0 || tx >= static_cast<int>(top.nWidth) ||
                            ty >= static_cast<int>(top.nHeight))
                            continue;
                        ASSERT_TRUE(Inside(rects, tx, ty)) << "level " << k << " texel " << x << ", " << y
                                                           << " reaches " << tx << ", " << ty;
                    }
            }
        level = Halved(level);
    }
}

double Area(const std::vector<TTexelRect>& rects)
{
    double area = 0.0;
    for (const TTexelRect& r : rects)
        area += static_cast<double>(r.x1 - r.x0) * (r.y1 - r.y0);
    return area;
}

TEST(PictureCoverTest, ASeeThroughPictureOrOneBelowTheAlphaReferenceHasNoCover)
{
    TPicture faint = Clear(64, 48);
    for (std::uint32_t& texel : faint.texels)
        texel = std::uint32_t{kKept - 1} << 24;
    EXPECT_TRUE(CoverRects(Levels(Clear(64, 48), kCoverLevels), kKept).empty());
    EXPECT_TRUE(CoverRects(Levels(faint, kCoverLevels), kKept).empty());
}

TEST(PictureCoverTest, TheCoverHoldsWhatEveryLevelReachesAndLittleMore)
{
    // A kept texel alone, a thin line across, a patch at a corner and one at the far edge of an odd size.
    struct TCase
    {
        unsigned nWidth, nHeight;
        std::vector<std::array<unsigned, 4>> patches; // x0, y0, x1, y1
        double largestShare;
    };
    const TCase cases[] = {
        {128, 96, {{61, 45, 62, 46}}, 0.1},
        {160, 128, {{0, 70, 160, 71}}, 0.4},
        {96, 96, {{0, 0, 9, 9}}, 0.2},
        {130, 66, {{127, 60, 130, 66}, {40, 3, 42, 5}}, 0.3},
    };
    for (const TCase& c : cases)
    {
        TPicture top = Clear(c.nWidth, c.nHeight);
        for (const auto& p : c.patches)
            for (unsigned y = p[1]; y < p[3]; ++y)
                for (unsigned x = p[0]; x < p[2]; ++x)
                    top.Put(x, y, 255);
        const std::vector<TTexelRect> rects = CoverRects(Levels(top, kCoverLevels), kKept);
        ExpectCoversEveryReach(top, kCoverLevels, rects);
        for (const TTexelRect& r : rects)
        {
            EXPECT_LT(r.x0, r.x1);
            EXPECT_LT(r.y0, r.y1);
            EXPECT_LE(r.x1, c.nWidth);
            EXPECT_LE(r.y1, c.nHeight);
            for (const TTexelRect& other : rects)
                EXPECT_TRUE(&r == &other || r.x1 <= other.x0 || other.x1 <= r.x0 || r.y1 <= other.y0 ||
                            other.y1 <= r.y0)
                    << "rectangles overlap";
        }
        EXPECT_LT(Area(rects), c.largestShare * c.nWidth * c.nHeight);
    }
}

struct TDeleteLayer
{
    void operator()(CGraphicsLayer* p) const { delete p; }
};

TEST(PictureCoverTest, TheMeshIsTheLayersQuadCutToTheRectangles)
{
    std::unique_ptr<CGraphicsLayer, TDeleteLayer> pLayer(new CGraphicsLayer());
    // The full-screen layout at scale 1 (no picture: no half-texel offsets), 1920 x 1080.
    ASSERT_TRUE(pLayer && pLayer->SetupFullScreenQuad());
    std::unique_ptr<CGraphicsLayer, TDeleteLayer> pMesh(new CCutOutMesh());
    auto& mesh = static_cast<CCutOutMesh&>(*pMesh);
    // A picture 40 x 20 texels: the whole of it, and its right half below a strip at the top.
    const std::vector<TTexelRect> rects = {{0, 0, 40, 20}, {20, 4, 40, 20}};
    ASSERT_TRUE(mesh.BuildFromRects(*pLayer, rects, 40, 20, kCoverLargestTexelsPerPixel));
    ASSERT_EQ(8u, mesh.GetVertexCount());
    ASSERT_EQ(4u, mesh.GetTriangleCount());
    const TRenderVertex* pCorners = pLayer->GetVertices();
    const TRenderVertex* pVertices = mesh.GetVertices();
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(pCorners[k].x, pVertices[k].x);
        EXPECT_EQ(pCorners[k].y, pVertices[k].y);
        EXPECT_EQ(pCorners[k].u0, pVertices[k].u0);
        EXPECT_EQ(pCorners[k].v0, pVertices[k].v0);
    }
    // The second rectangle: bottom left, bottom right, top right, top left.
    const TRenderVertex& bottomLeft = pVertices[4];
    const TRenderVertex& topRight = pVertices[6];
    EXPECT_FLOAT_EQ(960.0f, bottomLeft.x);
    EXPECT_FLOAT_EQ(0.0f, bottomLeft.y);
    EXPECT_FLOAT_EQ(1920.0f, topRight.x);
    EXPECT_FLOAT_EQ(864.0f, topRight.y);
    EXPECT_FLOAT_EQ(pCorners[3].u0 + 0.5f, bottomLeft.u0);
    EXPECT_FLOAT_EQ(pCorners[3].v0 + 1.0f, bottomLeft.v0);
    EXPECT_FLOAT_EQ(pCorners[3].v0 + 0.2f, topRight.v0);
    // Both rectangles end on the quad's right edge at the very same x.
    EXPECT_EQ(pVertices[1].x, pVertices[5].x);
    const std::uint16_t* pIndices = mesh.GetIndices();
    for (unsigned i = 0; i < mesh.GetTriangleCount() * 3; ++i)
        EXPECT_EQ(i / 6 * 4, pIndices[i] / 4u * 4u) << "a triangle keeps to its own rectangle";
    EXPECT_TRUE(mesh.CoversAt(kCoverLargestTexelsPerPixel));
    EXPECT_FALSE(mesh.CoversAt(kCoverLargestTexelsPerPixel * 1.5f));
    EXPECT_FALSE(mesh.CoversAt(0.0f)) << "a view whose texels per pixel are not known reads any level";
    EXPECT_FALSE(mesh.BuildFromRects(*pLayer, {}, 40, 20, kCoverLargestTexelsPerPixel));
    // A quad laid out another way is not cut.
    ASSERT_TRUE(pLayer->SetQuad(D3DXVECTOR3(100.0f, 50.0f, -5.0f), D3DXVECTOR3(100.0f, 50.0f, 0.0f)));
    EXPECT_FALSE(mesh.BuildFromRects(*pLayer, rects, 40, 20, kCoverLargestTexelsPerPixel));
}

} // namespace
