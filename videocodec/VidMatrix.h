#pragma once

// 8x8 matrices of floats and of 32-bit integers in raster order, with the element-wise and product
// operations the transform tables and the writer's block transform are built from. Rounding is half
// away from zero throughout.

#include <cstdint>
#include <cstdio>

struct TVidMatrixF
{
    float v[64];
};

struct TVidMatrixI
{
    std::int32_t v[64];
};

// Rounds half away from zero (2.5 -> 3, -2.5 -> -3).
std::int32_t VidRoundHalfAway(double value);

void VidMatCopy(TVidMatrixF& to, const TVidMatrixF& from);
void VidMatCopy(TVidMatrixI& to, const TVidMatrixI& from);
// Byte-wise comparison of the 256 bytes, like a memory compare: 0 when equal.
int VidMatCompare(const TVidMatrixF& a, const TVidMatrixF& b);
int VidMatCompare(const TVidMatrixI& a, const TVidMatrixI& b);
void VidMatFill(TVidMatrixF& m, float value);
void VidMatFill(TVidMatrixI& m, std::int32_t value);
void VidMatZero(TVidMatrixF& m);
void VidMatZero(TVidMatrixI& m);
void VidMatScale(TVidMatrixF& m, float factor);
void VidMatScale(TVidMatrixI& m, std::int32_t factor);
void VidMatScaleRounded(TVidMatrixI& m, float factor);
void VidMatAdd(TVidMatrixF& m, float value);
void VidMatAdd(TVidMatrixI& m, std::int32_t value);
void VidMatClamp(TVidMatrixF& m, float low, float high);
void VidMatClamp(TVidMatrixI& m, std::int32_t low, std::int32_t high);
void VidMatRound(TVidMatrixF& m);
void VidMatMultiplyElements(TVidMatrixF& m, const TVidMatrixF& by);
void VidMatMultiplyElements(TVidMatrixI& m, const TVidMatrixI& by);
// A zero divisor gives 0; the integer form rounds each quotient.
void VidMatDivideElements(TVidMatrixF& m, const TVidMatrixF& by);
void VidMatDivideElements(TVidMatrixI& m, const TVidMatrixI& by);
// out = a x b; `out` may not be an argument.
void VidMatProduct(TVidMatrixF& out, const TVidMatrixF& a, const TVidMatrixF& b);
// out = a x b with every result rounded.
void VidMatProduct(TVidMatrixI& out, const TVidMatrixI& a, const TVidMatrixF& b);
void VidMatProduct(TVidMatrixI& out, const TVidMatrixF& a, const TVidMatrixI& b);
void VidMatTranspose(TVidMatrixF& m);
void VidMatTranspose(TVidMatrixI& m);
std::uint32_t VidMatCountEqual(const TVidMatrixF& m, float value, float tolerance);
std::uint32_t VidMatCountEqual(const TVidMatrixI& m, std::int32_t value);
// 1 when every magnitude is at most bound.
int VidMatWithin(const TVidMatrixF& m, float bound);
int VidMatWithin(const TVidMatrixI& m, std::int32_t bound);
// The raster index of the last non-zero element plus one; 0 for an all-zero matrix.
std::uint32_t VidMatLastNonZero(const TVidMatrixI& m);
inline float VidMatGet(const TVidMatrixF& m, int row, int column)
{
    return m.v[row * 8 + column];
}
inline void VidMatSet(TVidMatrixF& m, int row, int column, float value)
{
    m.v[row * 8 + column] = value;
}
inline std::int32_t VidMatGet(const TVidMatrixI& m, int row, int column)
{
    return m.v[row * 8 + column];
}
inline void VidMatSet(TVidMatrixI& m, int row, int column, std::int32_t value)
{
    m.v[row * 8 + column] = value;
}
// Each element as "%.4f, " (integers "%d, "), a line break after each row, an empty line at the end.
void VidMatPrint(std::FILE* out, const TVidMatrixF& m);
void VidMatPrint(std::FILE* out, const TVidMatrixI& m);
// Each element rounded into a signed 16-bit value (saturated).
void VidMatToInt16(const TVidMatrixF& m, std::int16_t out[64]);

// The DCT basis: C[i][j] = 1 / sqrt(8) for i = 0, sqrt(2 / 8) cos((2j + 1) i pi / 16) otherwise;
// transposed when asked. The second form writes the same values from 0.35355339 and 0.5 cos(...).
void VidDctBasis(TVidMatrixF& basis, int transposed);
void VidDctBasisHalfCosines(TVidMatrixF& basis, int transposed);
