/*
 * Checks the plane helpers, the colour conversions and the deblocking filter on small pictures
 * whose expected bytes can be worked out by hand. TPlane ties a plane's creation and release to a
 * scope, while planes that a call fills in from a zeroed TVidPlane are released by hand.
 */
#include "videocodec/VidPlaneOps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{

struct TPlane
{
    TVidPlane p{};
    TPlane(std::uint32_t w, std::uint32_t h, std::uint32_t bpp)
    {
        // The ASSERT macros return from the enclosing function and do not compile in a
        // constructor, so a failed creation is only recorded here.
        EXPECT_EQ(1, VidPlaneCreate(&p, w, h, bpp));
    }
    ~TPlane() { VidPlaneRelease(&p); }
    // A copied wrapper would hold the same data pointer and release it a second time.
    TPlane(const TPlane&) = delete;
    TPlane& operator=(const TPlane&) = delete;
};

TEST(VidPlaneOps, CopiesRectanglesFlipsAndMovesAlpha)
{
    TPlane a(4, 3, 1), b(4, 3, 1);
    // Each byte spells its position as row x 10 + column. After the copy, target (3, 2) therefore
    // holds 11 from source (1, 1), and after the flip (3, 0) holds 23 from the old bottom row.
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            VidPlaneSetByte(&a.p, x, y, 0, static_cast<std::uint8_t>(y * 10 + x));
    VidPlaneFill(&b.p, 99);
    VidPlaneCopyRect(&b.p, 2, 1, &a.p, 0, 0, 3, 3); // partly outside the target: those pixels skipped
    EXPECT_EQ(99, VidPlaneGetByte(&b.p, 1, 1, 0));
    EXPECT_EQ(0, VidPlaneGetByte(&b.p, 2, 1, 0));
    EXPECT_EQ(11, VidPlaneGetByte(&b.p, 3, 2, 0));
    VidPlaneFlipVertical(&a.p);
    EXPECT_EQ(20, VidPlaneGetByte(&a.p, 0, 0, 0));
    EXPECT_EQ(0, VidPlaneGetByte(&a.p, 0, 2, 0));
    TVidPlane copy{};
    ASSERT_EQ(1, VidPlaneCopy(&copy, &a.p));
    EXPECT_EQ(23, VidPlaneGetByte(&copy, 3, 0, 0));
    VidPlaneRelease(&copy);

    TPlane rgba(2, 2, 4), alpha(2, 2, 1);
    // The lowest byte of the value goes to channel 0, so 0x10 comes first and 0x80 lands in
    // channel 3, the alpha.
    VidPlaneFill32(&rgba.p, 0x80402010u);
    EXPECT_EQ(0x10, VidPlaneGetByte(&rgba.p, 1, 1, 0));
    VidPlaneExtractAlpha(&rgba.p, &alpha.p);
    EXPECT_EQ(0x80, alpha.p.pData[3]);
    alpha.p.pData[2] = 7;
    VidPlaneInsertAlpha(&rgba.p, &alpha.p);
    EXPECT_EQ(7, VidPlaneGetByte(&rgba.p, 0, 1, 3));
    TVidPlane half{};
    ASSERT_EQ(1, VidPlaneSubsample(&rgba.p, &half, kVidChroma420));
    EXPECT_EQ(1, half.nWidth);
    EXPECT_EQ(1, half.nHeight);
    // Pixel (0, 1) now has alpha 7, so a mean of the four would be about 98 and not 0x80.
    EXPECT_EQ(0x80, half.pData[3]); // the group's last pixel
    VidPlaneRelease(&half);
}

TEST(VidPlaneOps, FullRangeColourRoundTrips)
{
    TPlane rgb(4, 4, 3), y(4, 4, 1), cb(2, 2, 1), cr(2, 2, 1), back(4, 4, 4);
    // One colour throughout means that subsampling the chroma loses nothing, so the tolerance of 2
    // covers rounding only.
    for (std::uint32_t i = 0; i < 16; ++i)
    {
        rgb.p.pData[i * 3] = 200;
        rgb.p.pData[i * 3 + 1] = 50;
        rgb.p.pData[i * 3 + 2] = 90;
    }
    VidRgbToYCbCr(&rgb.p, &y.p, &cb.p, &cr.p, kVidChroma420);
    EXPECT_NEAR(0.299 * 200 + 0.587 * 50 + 0.114 * 90, y.p.pData[0], 1.0); // full range: no 16 offset
    VidYCbCrToRgb(&y.p, &cb.p, &cr.p, nullptr, &back.p, kVidChroma420);
    EXPECT_NEAR(200, back.p.pData[0], 2);
    EXPECT_NEAR(50, back.p.pData[1], 2);
    EXPECT_NEAR(90, back.p.pData[2], 2);
    // No alpha plane was passed, so the output must be opaque.
    EXPECT_EQ(255, back.p.pData[3]);
    TPlane ya(4, 4, 2), bc(4, 4, 2);
    VidRgbToYCbCrInterleaved(&rgb.p, &ya.p, &bc.p);
    EXPECT_EQ(255, ya.p.pData[1]);
    VidYCbCrInterleavedToRgb(&ya.p, &bc.p, &back.p);
    EXPECT_NEAR(90, back.p.pData[2], 2);
}

TEST(VidDeblock, WeightsFallWithTheDifferenceAndPeakAtBlockEdges)
{
    // Weights are 16.16 fixed point, so 65536 stands for 1.0.
    EXPECT_EQ(65536u, VidDeblockWeight(4, 0, 0));
    EXPECT_GT(VidDeblockWeight(4, 0, 10), VidDeblockWeight(4, 1, 10));
    EXPECT_GT(VidDeblockWeight(4, 1, 10), VidDeblockWeight(4, 3, 10));
    EXPECT_GT(VidDeblockWeight(4, 3, 10), VidDeblockWeight(4, 3, 40));
    EXPECT_EQ(VidDeblockWeight(4, 7, 10), VidDeblockWeight(4, 0, 10));
    // Strength 0 with difference 0 would be 0 / 0 in the weight's formula; the expected answer is
    // 0.
    EXPECT_EQ(0u, VidDeblockWeight(0, 0, 0));
    // s = 9 k^2 = 144 at an edge with k = 4; d = 12: 144 x 65536 / (144 + 144).
    EXPECT_EQ(32768u, VidDeblockWeight(4, 0, 12));
}

TEST(VidDeblock, SmoothsABlockEdgeStepAndLeavesFlatAreas)
{
    TPlane plane(16, 8, 1);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            VidPlaneSetByte(&plane.p, x, y, 0, x < 8 ? 100 : 106);
    VidDeblock(&plane.p, 8, 1);
    const int left = VidPlaneGetByte(&plane.p, 7, 4, 0), right = VidPlaneGetByte(&plane.p, 8, 4, 0);
    EXPECT_GT(left, 100);
    EXPECT_LT(right, 106);
    EXPECT_EQ(100, VidPlaneGetByte(&plane.p, 3, 4, 0));
    TPlane pair(16, 8, 2);
    VidPlaneFill(&pair.p, 50);
    VidDeblock(&pair.p, 8, 2);
    // Addresses the second byte of pixel (5, 4): two bytes per pixel, 16 pixels per row.
    EXPECT_EQ(50, pair.p.pData[2 * 16 * 4 + 2 * 5 + 1]);
}

} // namespace
