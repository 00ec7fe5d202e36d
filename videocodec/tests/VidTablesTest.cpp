/*
 * Checks the codec's building blocks against hand-computed values: quantiser and lookup tables,
 * the YCbCr to RGBA conversion, 8x8 matrix arithmetic, and the reader that unpacks coefficient
 * blocks. The tests share no state, and each builds its own inputs on the stack or in planes it
 * allocates. Most expectations sit on an edge, such as a clamp, a rounding tie or the last byte of
 * a stream. The coefficient test also fixes a call order: begin, check the counts, then unpack.
 */
#include "videocodec/VidTables.h"
#include "videocodec/VidBlocks.h"
#include "videocodec/VidDecoderState.h"
#include "videocodec/VidFormat.h"
#include "videocodec/VidMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{

// The expected 242 for luma63 at quality 75 shows that scaling comes before clamping: the
// unclamped base is near 484 and half of it is 242, while halving a clamped 255 would give 128.
TEST(VidQuantTables, QualityScalesTheBaseTablesRoundedAndClamped)
{
    struct Case
    {
        std::uint8_t quality;
        std::uint16_t luma0, luma1, luma2, luma63, chroma0, chroma63;
    };
    const Case cases[] = {
        {50, 16, 11, 13, 255, 17, 255},    // the base values, clamped to 255
        {100, 1, 1, 1, 1, 1, 1},           // scale 0 clamps to 1
        {75, 8, 6, 7, 242, 9, 255},        // scale 0.5: 5.5 and 6.5 round away from zero
        {25, 32, 22, 26, 255, 34, 255},    // scale 2
        {0, 255, 255, 255, 255, 255, 255}, // behaves as quality 1: scale 50
    };
    for (const Case& c : cases)
    {
        std::uint16_t luma[64], chroma[64];
        VidBuildQuantTables(c.quality, luma, chroma);
        // The braces turn the quality into an int, because a uint8_t streamed into the failure
        // message would print as a character.
        EXPECT_EQ(c.luma0, luma[0]) << int{c.quality};
        EXPECT_EQ(c.luma1, luma[1]) << int{c.quality};
        EXPECT_EQ(c.luma2, luma[2]) << int{c.quality};
        EXPECT_EQ(c.luma63, luma[63]) << int{c.quality};
        EXPECT_EQ(c.chroma0, chroma[0]) << int{c.quality};
        EXPECT_EQ(c.chroma63, chroma[63]) << int{c.quality};
    }
}

TEST(VidTables, SignedByteAndClampTables)
{
    const std::int16_t* s = VidSignedByteTable();
    EXPECT_EQ(0, s[0]);
    EXPECT_EQ(127, s[127]);
    EXPECT_EQ(-128, s[128]);
    EXPECT_EQ(-1, s[0xFF]);
    const std::uint8_t* clamp = VidClampTable();
    // The returned pointer lies inside its table, so negative indices are valid. Sums that
    // overshoot a byte on either side can be looked up without a branch.
    EXPECT_EQ(0, clamp[-2048]);
    EXPECT_EQ(0, clamp[0]);
    EXPECT_EQ(1, clamp[1]);
    EXPECT_EQ(254, clamp[254]);
    EXPECT_EQ(255, clamp[255]);
    EXPECT_EQ(255, clamp[2047]);
}

// No repeats among 64 entries below 64 make the table a permutation, so no coefficient is lost or
// written twice. Entry 2 is raster index 8, the first cell of the second row.
TEST(VidTables, ZigzagVisitsEveryIndexOnce)
{
    bool seen[64] = {};
    for (std::uint8_t i : zvd::kZigzag)
    {
        EXPECT_FALSE(seen[i]);
        seen[i] = true;
    }
    EXPECT_EQ(8, zvd::kZigzag[2]);
    EXPECT_EQ(63, zvd::kZigzag[63]);
}

TEST(VidTables, BitmapsOfThirteenBitsTakeTwoBytes)
{
    EXPECT_EQ(2u, zvd::BitmapBytes(13));
    EXPECT_EQ(1u, zvd::BitmapBytes(8));
    EXPECT_EQ(0u, zvd::BitmapBytes(0));
}

// The studio-swing conversion: black at Y 16, white at 235, alpha passed through or 255.
TEST(VidRgba, StudioSwingBlackWhiteAndAlpha)
{
    TVidPicture picture{};
    ASSERT_EQ(1, VidAllocPlane(&picture.Luma, 2, 2, 1));
    ASSERT_EQ(1, VidAllocPlane(&picture.Alpha, 2, 2, 1));
    ASSERT_EQ(1, VidAllocPlane(&picture.Cb, 1, 1, 1));
    ASSERT_EQ(1, VidAllocPlane(&picture.Cr, 1, 1, 1));
    TVidPlane rgba{};
    ASSERT_EQ(1, VidAllocPlane(&rgba, 2, 2, 4));
    picture.Cb.pData[0] = 128;
    picture.Cr.pData[0] = 128;
    // Black, white, then one value below and one above the studio range, which must clamp to the
    // same black and white. The single Cb and Cr sample covers all four pixels, and 128 means no
    // colour.
    const std::uint8_t luma[4] = {16, 235, 0, 255};
    std::copy(luma, luma + 4, picture.Luma.pData);
    picture.Alpha.pData[1] = 77;
    VidConvertToRgba(&picture, 0, &rgba);
    const auto* words = reinterpret_cast<const std::uint32_t*>(rgba.pData);
    EXPECT_EQ(0xFF000000u, words[0]);
    EXPECT_EQ(0xFFFFFFFFu, words[1]);
    EXPECT_EQ(0xFF000000u, words[2]);
    EXPECT_EQ(0xFFFFFFFFu, words[3]);
    VidConvertToRgba(&picture, 1, &rgba);
    // The last argument switches from a constant 255 to the alpha plane: 77 is 0x4D, the top byte
    // of the little-endian word.
    EXPECT_EQ(0x4DFFFFFFu, words[1]);
    // Cr alone moves red (and green), Cb alone blue; the bytes are R, G, B, A in memory.
    picture.Cr.pData[0] = 240;
    // Red is 1.164 * (81 - 16) + 1.596 * (240 - 128) = 254.4, hence 254. Blue has no Cr term, so
    // it stays at the luma part, 75.7, rounded to 76.
    picture.Luma.pData[0] = 81;
    VidConvertToRgba(&picture, 0, &rgba);
    EXPECT_EQ(254, rgba.pData[0]);
    EXPECT_EQ(76, rgba.pData[2]);
    for (TVidPlane* p : {&picture.Luma, &picture.Alpha, &picture.Cb, &picture.Cr, &rgba})
        VidFreePlane(p);
}

// Multiplying the basis by its transpose must give the identity, which is what lets the inverse
// transform undo the forward one. The half-cosine variant has to yield the same basis.
TEST(VidMatrix, BasisIsOrthonormalAndRoundingIsHalfAwayFromZero)
{
    TVidMatrixF basis, transposed, product;
    VidDctBasis(basis, 0);
    VidDctBasis(transposed, 1);
    VidMatProduct(product, basis, transposed);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_NEAR(r == c ? 1.0f : 0.0f, VidMatGet(product, r, c), 1e-5f);
    TVidMatrixF half;
    VidDctBasisHalfCosines(half, 0);
    EXPECT_NEAR(VidMatGet(basis, 3, 5), VidMatGet(half, 3, 5), 1e-6f);
    EXPECT_EQ(3, VidRoundHalfAway(2.5));
    EXPECT_EQ(-3, VidRoundHalfAway(-2.5));
    TVidMatrixI m;
    VidMatZero(m);
    EXPECT_EQ(0u, VidMatLastNonZero(m));
    VidMatSet(m, 2, 3, 5);
    // The result is one past the last nonzero raster index: row 2, column 3 is 2 * 8 + 3 = 19,
    // hence 20. That leaves 0 free to mean an empty matrix.
    EXPECT_EQ(20u, VidMatLastNonZero(m));
    TVidMatrixI divisor;
    VidMatFill(divisor, 2);
    VidMatSet(divisor, 0, 0, 0);
    VidMatFill(m, 5);
    VidMatDivideElements(m, divisor);
    // A zero divisor gives 0 instead of trapping. Elsewhere 5 / 2 = 2.5 rounds away from zero to
    // 3.
    EXPECT_EQ(0, VidMatGet(m, 0, 0));
    EXPECT_EQ(3, VidMatGet(m, 0, 1));
}

} // namespace

namespace
{

// Width flag 1 stores a value in one signed byte, 0 in two little-endian bytes; a count of 0 leaves a
// zero block; counts above 64 or values past the stream are refused before anything is unpacked.
TEST(VidCoefficients, WidthFlagsCountsAndLimits)
{
    // The stream opens with 64 width flags, one per zigzag position and shared by the blocks that
    // follow. Each block is then a count byte and that many values.
    std::vector<std::uint8_t> stream(64, 0);
    stream[0] = 1;                                      // position 0: one byte
    stream.insert(stream.end(), {2, 0xFF, 0x00, 0x80}); // block 0: -1, then -32768
    stream.push_back(0);                                // block 1: nothing coded
    TVidCoefficientReader reader;
    ASSERT_EQ(1, VidBeginCoefficients(&reader, stream.data(), static_cast<std::uint32_t>(stream.size())));
    const std::uint16_t counts[4] = {2, 0, 0, 0};
    ASSERT_EQ(1, VidCheckCoefficients(&reader, counts));
    alignas(16) std::int16_t blocks[128];
    // The filler 7 proves that unpacking writes the zeros itself and does not rely on a cleared
    // buffer.
    std::fill(std::begin(blocks), std::end(blocks), 7);
    VidUnpackBlocks(&reader, 2, blocks);
    EXPECT_EQ(-1, blocks[0]);
    EXPECT_EQ(-32768, blocks[1]); // zigzag position 1 is raster 1
    for (int i = 2; i < 128; ++i)
        EXPECT_EQ(0, blocks[i]) << i;
    // A third block would need a count byte, but the stream ends after two.
    const std::uint16_t tooMany[4] = {3, 0, 0, 0};
    EXPECT_EQ(0, VidCheckCoefficients(&reader, tooMany));
    std::vector<std::uint8_t> long65 = stream;
    // Offset 64 is the count byte of block 0. Beginning still succeeds because it needs only the
    // flags; the check is what refuses the count.
    long65[64] = 65;
    ASSERT_EQ(1, VidBeginCoefficients(&reader, long65.data(), static_cast<std::uint32_t>(long65.size())));
    EXPECT_EQ(0, VidCheckCoefficients(&reader, counts));
    EXPECT_EQ(0, VidBeginCoefficients(&reader, stream.data(), 63));
}

} // namespace
