/*
 * Checks the scalar and SSE2 inverse DCT routines against each other, against a double-precision
 * transform and against the writer's reference reconstruction. Tests fill a coefficient block and
 * a quantiser table, run them through Transformed, and compare either the 16-bit results or the
 * bytes that a store routine packs from them. Random blocks come from generators with fixed seeds,
 * so a failure repeats on the next run.
 */
#include "videocodec/VidIdct.h"
#include "videocodec/VidWriterBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace
{

// The 16-byte alignment is the width of an SSE register, so aligned loads and stores on the array
// are legal.
struct alignas(16) TBlock
{
    std::int16_t v[64];
};

struct alignas(16) TQuant
{
    std::uint16_t v[64];
};

// Multiplying by one leaves coefficients as they are, so a test using this table can write the
// already dequantised values straight into the block.
TQuant Ones()
{
    TQuant q;
    for (std::uint16_t& x : q.v)
        x = 1;
    return q;
}

// Both routines write their result over the input. Taking the block by value keeps the caller's
// coefficients intact for a run through the other routine.
TBlock Transformed(TBlock b, const TQuant& q, bool sse2)
{
    if (sse2)
        VidIdctBlockSse2(b.v, q.v);
    else
        VidIdctBlockScalar(b.v, q.v);
    return b;
}

// The inverse DCT of T.81 A.3.3 in doubles.
void ExactIdct(const std::int16_t* in, double* out)
{
    const double pi = 3.14159265358979323846;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            double sum = 0.0;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u)
                {
                    const double cu = u == 0 ? 1.0 / std::sqrt(2.0) : 1.0;
                    const double cv = v == 0 ? 1.0 / std::sqrt(2.0) : 1.0;
                    sum += cu * cv * in[v * 8 + u] * std::cos((2 * x + 1) * u * pi / 16) *
                           std::cos((2 * y + 1) * v * pi / 16);
                }
            // Adding 128 shifts the signed result back to the unsigned sample range. A lone DC of
            // 8 gives 8 x 1/2 / 4 + 128 = 129 at every pixel.
            out[y * 8 + x] = sum / 4.0 + 128.0;
        }
}

TEST(VidIdct, TheFirstRowTableStartsWithTheRowPairScale)
{
    // 16384 is 32768 x cos(pi/4) squared; 21407 and 8867 are 32768 x cos(pi/4) times cos(pi/8) and
    // cos(3 pi/8).
    EXPECT_EQ(16384, kVidIdctRowTables[0][0]);
    EXPECT_EQ(21407, kVidIdctRowTables[0][1]);
    EXPECT_EQ(16384, kVidIdctRowTables[0][2]);
    EXPECT_EQ(8867, kVidIdctRowTables[0][3]);
    // Each table is its row's cosine scale times the coefficient cosines (rounded).
    const double pi = 3.14159265358979323846;
    // Table 0 is scaled by cos(4 pi/16), which equals the 1/sqrt(2) of the zero frequency; tables
    // 1 to 3 are scaled by cos(t pi/16).
    const int scales[4] = {4, 1, 2, 3};
    for (int t = 0; t < 4; ++t)
    {
        const double c2 = 32768.0 * std::cos(scales[t] * pi / 16) * std::cos(2 * pi / 16);
        const double c1 = 32768.0 * std::cos(scales[t] * pi / 16) * std::cos(pi / 16);
        EXPECT_NEAR(c2, kVidIdctRowTables[t][1], 1.0) << t;
        EXPECT_NEAR(c1, kVidIdctRowTables[t][16], 1.0) << t;
    }
}

TEST(VidIdct, DcOnlyBlocks)
{
    struct Case
    {
        std::int16_t dc;
        std::uint8_t rows[8];
    };
    // The exact level is 128 + dc / 8, so -80 gives 118 and 800 gives 228. A dc of 4 falls on the
    // tie 128.5, where the fixed-point result depends on the row: rows 0, 1 and 5 go up to 129,
    // the others stay at 128.
    const Case cases[] = {
        {0, {128, 128, 128, 128, 128, 128, 128, 128}},
        {1, {128, 128, 128, 128, 128, 128, 128, 128}},
        {2, {128, 128, 128, 128, 128, 128, 128, 128}},
        {3, {128, 128, 128, 128, 128, 128, 128, 128}},
        {4, {129, 129, 128, 128, 128, 129, 128, 128}},
        {8, {129, 129, 129, 129, 129, 129, 129, 129}},
        {-80, {118, 118, 118, 118, 118, 118, 118, 118}},
        {800, {228, 228, 228, 228, 228, 228, 228, 228}},
        {1200, {255, 255, 255, 255, 255, 255, 255, 255}}, // 278 before clamping
        {-1200, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (bool sse2 : {false, true})
        for (const Case& c : cases)
        {
            TBlock b{};
            b.v[0] = c.dc;
            const TBlock t = Transformed(b, Ones(), sse2);
            alignas(16) std::uint8_t pixels[64];
            // The scalar store packs the results of both transforms, so only the transform differs
            // between the two passes.
            VidStoreBlockScalar(t.v, pixels, 8);
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col)
                    EXPECT_EQ(c.rows[row], pixels[row * 8 + col])
                        << "dc " << c.dc << " row " << row << " " << sse2;
        }
}

TEST(VidIdct, FirstHorizontalFrequencyVariesAlongRowsOnly)
{
    TBlock b{};
    // Index 1 is the first horizontal frequency in row 0. Its amplitude is 200 x 0.707 / 4, about
    // 35 levels, and the smallest step between neighbouring columns is about 5, so rounding cannot
    // break the strict fall checked below.
    b.v[1] = 200;
    const TBlock t = Transformed(b, Ones(), true);
    for (int col = 0; col < 8; ++col)
        for (int row = 1; row < 8; ++row)
            EXPECT_EQ(t.v[col], t.v[row * 8 + col]);
    for (int col = 1; col < 8; ++col)
        EXPECT_LT(t.v[col], t.v[col - 1]);
}

TEST(VidIdct, DequantisationWrapsToSixteenBitsFirst)
{
    TBlock b{};
    b.v[0] = 1000;
    b.v[9] = -700;
    TQuant q = Ones();
    q.v[0] = 100; // 100000 wraps to -31072
    q.v[9] = 200; // -140000 wraps to -9248
    TBlock wrapped{};
    // The first sum is 34464, which the cast to 16 bits turns into -31072; the second is -8928 and
    // already fits.
    wrapped.v[0] = static_cast<std::int16_t>(100000 - 131072 + 65536);
    wrapped.v[9] = static_cast<std::int16_t>(-140000 + 131072);
    for (bool sse2 : {false, true})
    {
        const TBlock a = Transformed(b, q, sse2);
        // Feeding the wrapped values with a table of ones must match bit for bit. A routine that
        // saturated the products or kept them wider than 16 bits would differ here.
        const TBlock e = Transformed(wrapped, Ones(), sse2);
        EXPECT_EQ(0, std::memcmp(a.v, e.v, sizeof a.v));
    }
}

TEST(VidIdct, Sse2AndScalarGiveTheSameBitsOnAMillionBlocks)
{
    std::mt19937 random(1234);
    const std::int16_t extremes[] = {-32768, 32767, -1, 0, 1, -2048, 2047, 1023, -1024};
    TQuant q;
    int mismatches = 0;
    for (int n = 0; n < 1000000 && mismatches < 5; ++n)
    {
        TBlock b{};
        // Kind 0 mixes extreme values, kind 1 uses the full 16-bit range, and kinds 2 and 3 are
        // sparse blocks in -256..255. Only kind 3 has quantisers other than 1, from 1 to 255; the
        // others set the table back to ones.
        const int kind = n % 4;
        for (int i = 0; i < 64; ++i)
        {
            if (kind == 0)
                b.v[i] = extremes[random() % 9];
            else if (kind == 1)
                b.v[i] = static_cast<std::int16_t>(random());
            else
                b.v[i] = (random() % 4 == 0)
                             ? static_cast<std::int16_t>(static_cast<int>(random() % 512) - 256)
                             : 0;
            q.v[i] = kind == 3 ? static_cast<std::uint16_t>(1 + random() % 255) : 1;
        }
        const TBlock a = Transformed(b, q, false);
        const TBlock s = Transformed(b, q, true);
        if (std::memcmp(a.v, s.v, sizeof a.v) != 0)
            ++mismatches;
    }
    EXPECT_EQ(0, mismatches);
}

TEST(VidIdct, WithinOneLevelOfTheExactTransformInAFewPercentOfPixels)
{
    std::mt19937 random(99);
    long differing = 0, total = 0, worse = 0;
    for (int n = 0; n < 20000; ++n)
    {
        // Coefficients whose exact result stays inside 0..255 (IEEE 1180 style ranges).
        TBlock b{};
        double exact[64];
        // Blocks that would leave the pixel range are drawn again, because clamping would hide
        // rounding errors. The DC of -400..400 puts the mean level between 78 and 178, so enough
        // draws pass.
        do
        {
            for (int i = 0; i < 64; ++i)
                b.v[i] = (random() % 3 == 0)
                             ? static_cast<std::int16_t>(static_cast<int>(random() % 121) - 60)
                             : 0;
            b.v[0] = static_cast<std::int16_t>(static_cast<int>(random() % 801) - 400);
            ExactIdct(b.v, exact);
        } while (*std::min_element(exact, exact + 64) < 0.5 || *std::max_element(exact, exact + 64) > 254.5);
        const TBlock t = Transformed(b, Ones(), true);
        for (int i = 0; i < 64; ++i)
        {
            const int e = static_cast<int>(std::lround(exact[i]));
            // The transform's output already contains the 128 offset and is compared before any
            // store, so an overshoot is not clamped away.
            const int d = std::abs(e - t.v[i]);
            differing += d != 0;
            worse += d > 1;
            ++total;
        }
    }
    EXPECT_EQ(0, worse);
    EXPECT_LT(static_cast<double>(differing) / static_cast<double>(total), 0.06);
}

TEST(VidIdct, ReferenceReconstructionIsCloseToTheDecodersTransform)
{
    std::mt19937 random(7);
    // A table of ones reads the same in zigzag and raster order, so both functions can take it
    // unchanged.
    TQuant q = Ones();
    for (int n = 0; n < 2000; ++n)
    {
        std::int32_t zigzag[64] = {};
        TBlock raster{};
        for (int k = 0; k < 20; ++k)
            zigzag[k] = static_cast<int>(random() % 61) - 30;
        zigzag[0] = static_cast<int>(random() % 401) - 200;
        // Gives the raster index of each zigzag position: coefficient 2 goes to index 8, which is
        // row 1, column 0. The reference takes zigzag order, the decoder's transform raster order.
        static const std::uint8_t order[64] = {
            0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
            41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
            30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
        for (int k = 0; k < 64; ++k)
            raster.v[order[k]] = static_cast<std::int16_t>(zigzag[k]);
        std::uint8_t reference[64];
        VidReferenceReconstruct(zigzag, q.v, reference);
        const TBlock t = Transformed(raster, q, true);
        alignas(16) std::uint8_t decoded[64];
        VidStoreBlockSse2(t.v, decoded, 8);
        for (int i = 0; i < 64; ++i)
            EXPECT_LE(std::abs(int{reference[i]} - int{decoded[i]}), 2);
    }
}

} // namespace
