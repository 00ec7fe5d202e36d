/*
 * Turns blocks of quantised coefficients into pixel values in place, and then stores them as bytes
 * in a separate step. Each block is multiplied by its quantisation table, passed through the row
 * transform with 32-bit sums, and then through the column transform in saturating 16-bit
 * arithmetic. The row tables already contain a scale that depends on the row, which the column
 * pass relies on, so the two passes cannot be changed independently. The scalar and SSE2 routes
 * must saturate, round and truncate at the same points, so an arithmetic change in one belongs in
 * the other as well.
 */
#include "videocodec/VidIdct.h"

#include "videocodec/VidTables.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

// Each table holds, for its row pair's scale, the weights the row pass pairs with (x0, x2), (x4, x6),
// (x1, x3) and (x5, x7) to form the four even and four odd sums.
// clang-format off
const std::int16_t kVidIdctRowTables[4][32] = {
    {16384, 21407, 16384, 8867, 16384, -8867, 16384, -21407,
     16384, 8867, -16384, -21407, -16384, 21407, 16384, -8867,
     22725, 19266, 19266, -4520, 12873, -22725, 4520, -12873,
     12873, 4520, -22725, -12873, 4520, 19266, 19266, -22725},
    {22725, 29692, 22725, 12299, 22725, -12299, 22725, -29692,
     22725, 12299, -22725, -29692, -22725, 29692, 22725, -12299,
     31521, 26722, 26722, -6270, 17855, -31521, 6270, -17855,
     17855, 6270, -31521, -17855, 6270, 26722, 26722, -31521},
    {21407, 27969, 21407, 11585, 21407, -11585, 21407, -27969,
     21407, 11585, -21407, -27969, -21407, 27969, 21407, -11585,
     29692, 25172, 25172, -5906, 16819, -29692, 5906, -16819,
     16819, 5906, -29692, -16819, 5906, 25172, 25172, -29692},
    {19266, 25172, 19266, 10426, 19266, -10426, 19266, -25172,
     19266, 10426, -19266, -25172, -19266, 25172, 19266, -10426,
     26722, 22654, 22654, -5315, 15137, -26722, 5315, -15137,
     15137, 5315, -26722, -15137, 5315, 22654, 22654, -26722}};
// clang-format on

namespace
{
// Which table each row uses.
constexpr int kRowTable[8] = {0, 1, 2, 3, 0, 3, 2, 1};

// Half of 1 << 12, so the row shift rounds to nearest. The shift leaves two extra bits of
// precision: a lone first coefficient of 80 gives (80 * 16384 + 2048) >> 12 = 320 across row 0.
constexpr std::int32_t kRowRounding = 2048;
constexpr int kRowShift = 12;
// Removes the remaining scale: the 320 from the row example ends as (320 + 16) >> 5 = 10, and 138
// after the level shift, which is 80 / 8 + 128.
constexpr int kColumnShift = 5;
// The factors are scaled by 65536 to suit a multiply that keeps the high 16 bits: 13036 / 65536 is
// about 0.1989.
constexpr std::int16_t kTan1 = 13036;       // tan(pi/16)
constexpr std::int16_t kTan2 = 27146;       // tan(2 pi/16)
// tan(3 pi/16) scaled is 43790, too large for a signed word, so 65536 is subtracted and the code
// adds the input back after multiplying. The cosine below is handled the same way.
constexpr std::int16_t kTan3Less1 = -21746; // tan(3 pi/16) - 1
constexpr std::int16_t kCos4Less1 = -19195; // cos(pi/4) - 1
// Half of 1 << 5, used for a0 and a1, while a2 and a3 take 15. The bias is added once on the even
// side and so reaches both outputs of each sum and difference pair.
constexpr std::int16_t kEvenRounding = 16;
constexpr std::int16_t kEvenRoundingLess1 = 15;
constexpr std::int16_t kLevelShift = 128;

// ---- scalar twin: every step as the SSE2 instruction computes it ----

std::int16_t Saturate(std::int32_t v)
{
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}
std::int16_t AddS(std::int16_t a, std::int16_t b)
{
    return Saturate(std::int32_t{a} + b);
}
std::int16_t SubS(std::int16_t a, std::int16_t b)
{
    return Saturate(std::int32_t{a} - b);
}
std::int16_t MulHi(std::int16_t a, std::int16_t b)
{
    // The arithmetic shift rounds towards minus infinity: 1 * -19195 gives -1, not 0.
    return static_cast<std::int16_t>((std::int32_t{a} * b) >> 16);
}
// One lane of pmaddwd: both products added with 32-bit wrap-around.
std::uint32_t MulAdd(std::int16_t a, std::int16_t b, std::int16_t wa, std::int16_t wb)
{
    // Unsigned addition makes the wrap defined; large coefficients can push the row sums past the
    // signed 32-bit range.
    return static_cast<std::uint32_t>(std::int32_t{a} * wa) +
           static_cast<std::uint32_t>(std::int32_t{b} * wb);
}

// Each turn forms one even and one odd sum; their sum is output i and their difference output 7 -
// i, so four turns fill the row. Table words 0, 8, 16 and 24 start the weights for (x0, x2), (x4,
// x6), (x1, x3) and (x5, x7).
void RowScalar(std::int16_t* x, const std::int16_t* t)
{
    std::int16_t y[8];
    for (int i = 0; i < 4; ++i)
    {
        const std::uint32_t even = MulAdd(x[0], x[2], t[2 * i], t[2 * i + 1]) +
                                   MulAdd(x[4], x[6], t[8 + 2 * i], t[9 + 2 * i]) +
                                   static_cast<std::uint32_t>(kRowRounding);
        const std::uint32_t odd = MulAdd(x[1], x[3], t[16 + 2 * i], t[17 + 2 * i]) +
                                  MulAdd(x[5], x[7], t[24 + 2 * i], t[25 + 2 * i]);
        // The cast back to signed comes before the shift so that negative sums keep their sign.
        y[i] = Saturate(static_cast<std::int32_t>(even + odd) >> kRowShift);
        y[7 - i] = Saturate(static_cast<std::int32_t>(even - odd) >> kRowShift);
    }
    // The results wait in `y` because every turn reads all eight inputs.
    std::memcpy(x, y, sizeof y);
}

void ColumnScalar(std::int16_t* block, int c)
{
    auto at = [&](int row) -> std::int16_t& { return block[row * 8 + c]; };
    // The inputs are copied out first, since the results go back to the same cells.
    const std::int16_t x0 = at(0), x1 = at(1), x2 = at(2), x3 = at(3);
    const std::int16_t x4 = at(4), x5 = at(5), x6 = at(6), x7 = at(7);

    // Multiplying by the tangent less 1 and adding the input back gives the full product: for 100,
    // the high half is -34 and the result 66, against an exact 66.8.
    const std::int16_t x5t3 = AddS(MulHi(x5, kTan3Less1), x5);
    const std::int16_t x3t3 = AddS(MulHi(x3, kTan3Less1), x3);
    const std::int16_t p35 = AddS(x5t3, x3);
    const std::int16_t m35 = SubS(x5, x3t3);
    const std::int16_t p17 = AddS(MulHi(x7, kTan1), x1);
    const std::int16_t m17 = SubS(MulHi(x1, kTan1), x7);
    const std::int16_t b0 = AddS(AddS(p17, p35), 1);
    const std::int16_t d = SubS(p17, p35);
    const std::int16_t b3 = AddS(m17, m35);
    const std::int16_t e = AddS(SubS(m17, m35), 1);
    const std::int16_t sum = AddS(d, e);
    const std::int16_t diff = SubS(d, e);
    // Scales by cos(pi/4), then sets the lowest bit as a rounding bias: 100 gives -30 + 100 = 70,
    // then 71, against an exact 70.7.
    const std::int16_t b1 = static_cast<std::int16_t>(AddS(MulHi(sum, kCos4Less1), sum) | 1);
    const std::int16_t b2 = static_cast<std::int16_t>(AddS(MulHi(diff, kCos4Less1), diff) | 1);

    const std::int16_t p04 = AddS(x0, x4);
    const std::int16_t m04 = SubS(x0, x4);
    const std::int16_t p26 = AddS(MulHi(x6, kTan2), x2);
    const std::int16_t m26 = SubS(MulHi(x2, kTan2), x6);
    const std::int16_t a0 = AddS(AddS(p04, p26), kEvenRounding);
    const std::int16_t a3 = AddS(SubS(p04, p26), kEvenRoundingLess1);
    const std::int16_t a1 = AddS(AddS(m04, m26), kEvenRounding);
    const std::int16_t a2 = AddS(SubS(m04, m26), kEvenRoundingLess1);

    // A 16-bit value shifted by 5 lies in -1024..1023, so adding 128 cannot overflow and needs no
    // saturation.
    auto out = [](std::int16_t v) { return static_cast<std::int16_t>((v >> kColumnShift) + kLevelShift); };
    at(0) = out(AddS(a0, b0));
    at(1) = out(AddS(a1, b1));
    at(2) = out(AddS(a2, b2));
    at(3) = out(AddS(a3, b3));
    at(4) = out(SubS(a3, b3));
    at(5) = out(SubS(a2, b2));
    at(6) = out(SubS(a1, b1));
    at(7) = out(SubS(a0, b0));
}

// ---- SSE2 ----

__m128i RowSse2(__m128i row, const std::int16_t* table)
{
    const __m128i* t = reinterpret_cast<const __m128i*>(table);
    // Words x0 x2 x1 x3 | x4 x6 x5 x7, then each pair broadcast.
    row = _mm_shufflelo_epi16(row, 0xD8);
    row = _mm_shufflehi_epi16(row, 0xD8);
    // Each coefficient pair is repeated four times, so one multiply-add against eight table words
    // yields all four partial sums.
    const __m128i x02 = _mm_shuffle_epi32(row, 0x00);
    const __m128i x13 = _mm_shuffle_epi32(row, 0x55);
    const __m128i x46 = _mm_shuffle_epi32(row, 0xAA);
    const __m128i x57 = _mm_shuffle_epi32(row, 0xFF);
    // The table is only guaranteed the alignment of its 16-bit elements, hence the unaligned
    // loads. The 32-bit additions wrap, so their order does not affect the result.
    __m128i even = _mm_madd_epi16(x02, _mm_loadu_si128(t + 0));
    even = _mm_add_epi32(even, _mm_set1_epi32(kRowRounding));
    even = _mm_add_epi32(even, _mm_madd_epi16(x46, _mm_loadu_si128(t + 1)));
    const __m128i odd = _mm_add_epi32(_mm_madd_epi16(x13, _mm_loadu_si128(t + 2)),
                                      _mm_madd_epi16(x57, _mm_loadu_si128(t + 3)));
    const __m128i low = _mm_srai_epi32(_mm_add_epi32(even, odd), kRowShift);
    __m128i high = _mm_srai_epi32(_mm_sub_epi32(even, odd), kRowShift);
    high = _mm_shuffle_epi32(high, 0x1B); // y7 y6 y5 y4 -> y4 y5 y6 y7
    // Packing saturates to 16 bits, as Saturate does in RowScalar.
    return _mm_packs_epi32(low, high);
}

// Each register is one row and each lane one column, so all eight columns are transformed together
// without a transpose.
void ColumnsSse2(__m128i r[8])
{
    const __m128i tan1 = _mm_set1_epi16(kTan1);
    const __m128i tan2 = _mm_set1_epi16(kTan2);
    const __m128i tan3 = _mm_set1_epi16(kTan3Less1);
    const __m128i cos4 = _mm_set1_epi16(kCos4Less1);
    const __m128i one = _mm_set1_epi16(1);

    // The order of the saturating steps matters: 32767 + 16 - 20 gives 32747, but 32767 + (16 -
    // 20) gives 32763. Regrouping them would break the match with ColumnScalar.
    const __m128i x5t3 = _mm_adds_epi16(_mm_mulhi_epi16(r[5], tan3), r[5]);
    const __m128i x3t3 = _mm_adds_epi16(_mm_mulhi_epi16(r[3], tan3), r[3]);
    const __m128i p35 = _mm_adds_epi16(x5t3, r[3]);
    const __m128i m35 = _mm_subs_epi16(r[5], x3t3);
    const __m128i p17 = _mm_adds_epi16(_mm_mulhi_epi16(r[7], tan1), r[1]);
    const __m128i m17 = _mm_subs_epi16(_mm_mulhi_epi16(r[1], tan1), r[7]);
    const __m128i b0 = _mm_adds_epi16(_mm_adds_epi16(p17, p35), one);
    const __m128i d = _mm_subs_epi16(p17, p35);
    const __m128i b3 = _mm_adds_epi16(m17, m35);
    const __m128i e = _mm_adds_epi16(_mm_subs_epi16(m17, m35), one);
    const __m128i sum = _mm_adds_epi16(d, e);
    const __m128i diff = _mm_subs_epi16(d, e);
    const __m128i b1 = _mm_or_si128(_mm_adds_epi16(_mm_mulhi_epi16(sum, cos4), sum), one);
    const __m128i b2 = _mm_or_si128(_mm_adds_epi16(_mm_mulhi_epi16(diff, cos4), diff), one);

    const __m128i p04 = _mm_adds_epi16(r[0], r[4]);
    const __m128i m04 = _mm_subs_epi16(r[0], r[4]);
    const __m128i p26 = _mm_adds_epi16(_mm_mulhi_epi16(r[6], tan2), r[2]);
    const __m128i m26 = _mm_subs_epi16(_mm_mulhi_epi16(r[2], tan2), r[6]);
    const __m128i round = _mm_set1_epi16(kEvenRounding);
    const __m128i roundLess1 = _mm_set1_epi16(kEvenRoundingLess1);
    const __m128i a0 = _mm_adds_epi16(_mm_adds_epi16(p04, p26), round);
    const __m128i a3 = _mm_adds_epi16(_mm_subs_epi16(p04, p26), roundLess1);
    const __m128i a1 = _mm_adds_epi16(_mm_adds_epi16(m04, m26), round);
    const __m128i a2 = _mm_adds_epi16(_mm_subs_epi16(m04, m26), roundLess1);

    const __m128i shift = _mm_set1_epi16(kLevelShift);
    auto out = [&](__m128i v) { return _mm_add_epi16(_mm_srai_epi16(v, kColumnShift), shift); };
    r[0] = out(_mm_adds_epi16(a0, b0));
    r[1] = out(_mm_adds_epi16(a1, b1));
    r[2] = out(_mm_adds_epi16(a2, b2));
    r[3] = out(_mm_adds_epi16(a3, b3));
    r[4] = out(_mm_subs_epi16(a3, b3));
    r[5] = out(_mm_subs_epi16(a2, b2));
    r[6] = out(_mm_subs_epi16(a1, b1));
    r[7] = out(_mm_subs_epi16(a0, b0));
}
} // namespace

// Block and table are both read with aligned loads, so each must start on a 16-byte boundary.
void VidIdctBlockSse2(std::int16_t* block, const std::uint16_t* quant)
{
    __m128i* b = reinterpret_cast<__m128i*>(block);
    const __m128i* q = reinterpret_cast<const __m128i*>(quant);
    __m128i r[8];
    for (int i = 0; i < 8; ++i)
        r[i] = RowSse2(_mm_mullo_epi16(_mm_load_si128(b + i), _mm_load_si128(q + i)),
                       kVidIdctRowTables[kRowTable[i]]);
    ColumnsSse2(r);
    for (int i = 0; i < 8; ++i)
        _mm_store_si128(b + i, r[i]);
}

void VidIdctBlockScalar(std::int16_t* block, const std::uint16_t* quant)
{
    // The product is formed unsigned, where 65535 * 65535 still fits in 32 bits, and its low half
    // is read as signed: -3 * 16 is 65533 * 16, whose low word 65488 is -48.
    for (int i = 0; i < 64; ++i)
        block[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(
            static_cast<std::uint32_t>(static_cast<std::uint16_t>(block[i])) * quant[i]));
    for (int row = 0; row < 8; ++row)
        RowScalar(block + row * 8, kVidIdctRowTables[kRowTable[row]]);
    for (int c = 0; c < 8; ++c)
        ColumnScalar(block, c);
}

void VidIdctBlocksSse2(std::int16_t* blocks, std::uint32_t count, const std::uint16_t* quant)
{
    // Blocks lie 128 bytes apart, so if the first is 16-byte aligned, the others are too.
    for (std::uint32_t i = 0; i < count; ++i)
        VidIdctBlockSse2(blocks + i * 64, quant);
}

void VidIdctBlocksScalar(std::int16_t* blocks, std::uint32_t count, const std::uint16_t* quant)
{
    for (std::uint32_t i = 0; i < count; ++i)
        VidIdctBlockScalar(blocks + i * 64, quant);
}

void VidStoreBlockSse2(const std::int16_t* block, std::uint8_t* pixels, std::uint32_t pitch)
{
    const __m128i* b = reinterpret_cast<const __m128i*>(block);
    for (int i = 0; i < 8; i += 2)
    {
        // Unsigned packing does the clamping: -896 becomes 0 and 1151 becomes 255. Two rows share
        // a register, and 8 bytes are stored for each, so pixels beside the block are untouched.
        const __m128i packed = _mm_packus_epi16(_mm_load_si128(b + i), _mm_load_si128(b + i + 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + i * pitch), packed);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + (i + 1) * pitch), _mm_srli_si128(packed, 8));
    }
}

void VidStoreBlockScalar(const std::int16_t* block, std::uint8_t* pixels, std::uint32_t pitch)
{
    const std::uint8_t* clamp = VidClampTable();
    for (int row = 0; row < 8; ++row)
        for (int c = 0; c < 8; ++c)
            pixels[row * pitch + c] = clamp[block[row * 8 + c]];
}
