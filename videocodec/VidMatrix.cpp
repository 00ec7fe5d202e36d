/*
 * Treats an 8x8 matrix as a flat array of 64 values, with element (r, c) at r * 8 + c. The
 * element-wise functions and the transpose change their first argument in place, while the
 * products write to a separate output. Fractional results bound for an integer pass through
 * VidRoundHalfAway, so they share one rounding rule. The basis builders at the end supply the
 * factor for the products: basis x block x transposed basis is the forward 2D DCT, and the
 * transposed basis on the left undoes it. No state is kept between calls.
 */
#include "videocodec/VidMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

// Rounds the magnitude and then restores the sign, so both signs behave alike: -2.4 gives
// -floor(2.9) = -2. The rounded value must fit 32 bits, since converting a larger double is
// undefined.
std::int32_t VidRoundHalfAway(double value)
{
    return static_cast<std::int32_t>(value < 0.0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

void VidMatCopy(TVidMatrixF& to, const TVidMatrixF& from)
{
    to = from;
}
void VidMatCopy(TVidMatrixI& to, const TVidMatrixI& from)
{
    to = from;
}
// Compares bits, not numbers: 0.0f and -0.0f count as different.
int VidMatCompare(const TVidMatrixF& a, const TVidMatrixF& b)
{
    return std::memcmp(a.v, b.v, sizeof a.v);
}
// Only zero or non-zero is meaningful numerically. On a little-endian machine 256 sorts below 1,
// because its lowest byte comes first.
int VidMatCompare(const TVidMatrixI& a, const TVidMatrixI& b)
{
    return std::memcmp(a.v, b.v, sizeof a.v);
}
void VidMatFill(TVidMatrixF& m, float value)
{
    std::fill(std::begin(m.v), std::end(m.v), value);
}
void VidMatFill(TVidMatrixI& m, std::int32_t value)
{
    std::fill(std::begin(m.v), std::end(m.v), value);
}
void VidMatZero(TVidMatrixF& m)
{
    VidMatFill(m, 0.0f);
}
void VidMatZero(TVidMatrixI& m)
{
    VidMatFill(m, 0);
}

void VidMatScale(TVidMatrixF& m, float factor)
{
    for (float& x : m.v)
        x *= factor;
}

void VidMatScale(TVidMatrixI& m, std::int32_t factor)
{
    for (std::int32_t& x : m.v)
        x *= factor;
}

// Both factors widen to double before the product, so a large integer does not lose low bits to
// float precision first.
void VidMatScaleRounded(TVidMatrixI& m, float factor)
{
    for (std::int32_t& x : m.v)
        x = VidRoundHalfAway(static_cast<double>(x) * static_cast<double>(factor));
}

void VidMatAdd(TVidMatrixF& m, float value)
{
    for (float& x : m.v)
        x += value;
}

void VidMatAdd(TVidMatrixI& m, std::int32_t value)
{
    for (std::int32_t& x : m.v)
        x += value;
}

// low must not exceed high, as std::clamp requires.
void VidMatClamp(TVidMatrixF& m, float low, float high)
{
    for (float& x : m.v)
        x = std::clamp(x, low, high);
}

void VidMatClamp(TVidMatrixI& m, std::int32_t low, std::int32_t high)
{
    for (std::int32_t& x : m.v)
        x = std::clamp(x, low, high);
}

// Passes through a 32-bit integer, so each element must fit one; -0.3 comes back as plain 0.
void VidMatRound(TVidMatrixF& m)
{
    for (float& x : m.v)
        x = static_cast<float>(VidRoundHalfAway(static_cast<double>(x)));
}

void VidMatMultiplyElements(TVidMatrixF& m, const TVidMatrixF& by)
{
    for (int i = 0; i < 64; ++i)
        m.v[i] *= by.v[i];
}

void VidMatMultiplyElements(TVidMatrixI& m, const TVidMatrixI& by)
{
    for (int i = 0; i < 64; ++i)
        m.v[i] *= by.v[i];
}

void VidMatDivideElements(TVidMatrixF& m, const TVidMatrixF& by)
{
    for (int i = 0; i < 64; ++i)
        m.v[i] = by.v[i] == 0.0f ? 0.0f : m.v[i] / by.v[i];
}

void VidMatDivideElements(TVidMatrixI& m, const TVidMatrixI& by)
{
    // Dividing as double keeps the fraction for the rounding: 7 / 2 gives 4 and -7 / 2 gives -4,
    // where integer division would give 3 and -3.
    for (int i = 0; i < 64; ++i)
        m.v[i] = by.v[i] == 0 ? 0 : VidRoundHalfAway(static_cast<double>(m.v[i]) / by.v[i]);
}

void VidMatProduct(TVidMatrixF& out, const TVidMatrixF& a, const TVidMatrixF& b)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
        {
            // Summed locally and stored once, but a finished element would still overwrite input
            // needed by later columns if out were a or b.
            float sum = 0.0f;
            for (int k = 0; k < 8; ++k)
                sum += a.v[r * 8 + k] * b.v[k * 8 + c];
            out.v[r * 8 + c] = sum;
        }
}

void VidMatProduct(TVidMatrixI& out, const TVidMatrixI& a, const TVidMatrixF& b)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
        {
            // The eight terms are added in double and rounded once at the end; rounding each term
            // could add up to half a unit of error eight times.
            double sum = 0.0;
            for (int k = 0; k < 8; ++k)
                sum += static_cast<double>(a.v[r * 8 + k]) * static_cast<double>(b.v[k * 8 + c]);
            out.v[r * 8 + c] = VidRoundHalfAway(sum);
        }
}

void VidMatProduct(TVidMatrixI& out, const TVidMatrixF& a, const TVidMatrixI& b)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 8; ++k)
                sum += static_cast<double>(a.v[r * 8 + k]) * static_cast<double>(b.v[k * 8 + c]);
            out.v[r * 8 + c] = VidRoundHalfAway(sum);
        }
}

void VidMatTranspose(TVidMatrixF& m)
{
    // Only pairs above the diagonal are visited. Starting c at 0 would swap each pair twice and
    // leave the matrix unchanged.
    for (int r = 0; r < 8; ++r)
        for (int c = r + 1; c < 8; ++c)
            std::swap(m.v[r * 8 + c], m.v[c * 8 + r]);
}

void VidMatTranspose(TVidMatrixI& m)
{
    for (int r = 0; r < 8; ++r)
        for (int c = r + 1; c < 8; ++c)
            std::swap(m.v[r * 8 + c], m.v[c * 8 + r]);
}

// The tolerance is inclusive, and a NaN element is not counted because its comparison is false.
std::uint32_t VidMatCountEqual(const TVidMatrixF& m, float value, float tolerance)
{
    std::uint32_t count = 0;
    for (float x : m.v)
        count += std::fabs(x - value) <= tolerance ? 1u : 0u;
    return count;
}

std::uint32_t VidMatCountEqual(const TVidMatrixI& m, std::int32_t value)
{
    return static_cast<std::uint32_t>(std::count(std::begin(m.v), std::end(m.v), value));
}

// A negative bound or a NaN element gives 0.
int VidMatWithin(const TVidMatrixF& m, float bound)
{
    return std::all_of(std::begin(m.v), std::end(m.v), [bound](float x) { return std::fabs(x) <= bound; })
               ? 1
               : 0;
}

int VidMatWithin(const TVidMatrixI& m, std::int32_t bound)
{
    return std::all_of(std::begin(m.v), std::end(m.v),
                       [bound](std::int32_t x) { return x <= bound && -x <= bound; })
               ? 1
               : 0;
}

std::uint32_t VidMatLastNonZero(const TVidMatrixI& m)
{
    // i stays one ahead of the index, so the unsigned counter can stop at 0 without wrapping. If
    // v[9] is the last non-zero element, the result is 10.
    for (std::uint32_t i = 64; i > 0; --i)
        if (m.v[i - 1] != 0)
            return i;
    return 0;
}

void VidMatPrint(std::FILE* out, const TVidMatrixF& m)
{
    for (int r = 0; r < 8; ++r)
    {
        for (int c = 0; c < 8; ++c)
            std::fprintf(out, "%.4f, ", static_cast<double>(m.v[r * 8 + c]));
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n");
}

void VidMatPrint(std::FILE* out, const TVidMatrixI& m)
{
    for (int r = 0; r < 8; ++r)
    {
        for (int c = 0; c < 8; ++c)
            std::fprintf(out, "%d, ", m.v[r * 8 + c]);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n");
}

// Rounding comes before saturation, so 40000.0 ends as 32767; the rounded value must still fit 32
// bits.
void VidMatToInt16(const TVidMatrixF& m, std::int16_t out[64])
{
    for (int i = 0; i < 64; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(
            VidRoundHalfAway(static_cast<double>(m.v[i])), std::numeric_limits<std::int16_t>::min(),
            std::numeric_limits<std::int16_t>::max()));
}

namespace
{
void FillBasis(TVidMatrixF& basis, int transposed, double first, double scale)
{
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
        {
            // Row i is the frequency and j the sample. Row 0 is constant and takes its own factor,
            // which gives it unit length like the cosine rows. With scale 0.5, i = 1 and j = 0
            // give 0.5 x cos(pi / 16), about 0.4904.
            const double value = i == 0 ? first : scale * std::cos((2.0 * j + 1.0) * i * pi / 16.0);
            basis.v[transposed ? j * 8 + i : i * 8 + j] = static_cast<float>(value);
        }
}
} // namespace

void VidDctBasis(TVidMatrixF& basis, int transposed)
{
    FillBasis(basis, transposed, 1.0 / std::sqrt(8.0), std::sqrt(2.0 / 8.0));
}

void VidDctBasisHalfCosines(TVidMatrixF& basis, int transposed)
{
    // The constant is within 1e-9 of 1 / sqrt(8), far below the float spacing of about 3e-8 at
    // that size.
    FillBasis(basis, transposed, 0.35355339, 0.5);
}
