/*
 * Identity, transpose, product, determinant and inverse of 4 x 4 matrices. The determinant and the
 * inverse share one set of 2 x 2 minors, computed in double and narrowed to float at the end.
 * Functions that read a matrix while writing another work in a local first, so pOut may also be an
 * input.
 */
#include "platform/d3dx9/D3DXMatrixFunctions.h"

#include <cmath>

namespace
{
// The 2 x 2 minors of the top two rows (s) and the bottom two rows (c) from which the determinant
// and every cofactor of a 4 x 4 matrix are built. Double precision keeps the cancellation in nearly
// singular matrices from deciding the result.
struct MinorPairs
{
    double a[4][4];
    // Indices 0 to 5 stand for the column pairs 01, 02, 03, 12, 13 and 23, in s and c alike.
    double s[6];
    double c[6];
};

MinorPairs ComputeMinors(const D3DXMATRIX& matrix)
{
    MinorPairs p{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            p.a[row][column] = static_cast<double>(matrix.m[row][column]);
    const auto& a = p.a;
    p.s[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    p.s[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    p.s[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    p.s[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    p.s[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    p.s[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    p.c[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    p.c[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    p.c[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    p.c[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    p.c[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    p.c[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    return p;
}

double DeterminantOf(const MinorPairs& p)
{
    const double* s = p.s;
    const double* c = p.c;
    // Pairs each top minor with the bottom minor of the other two columns, so the indices add up
    // to 5. For the identity only s[0] * c[5] = 1 remains.
    return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
}

// The transposed cofactor matrix (the adjugate).
void Adjugate(const MinorPairs& p, double out[4][4])
{
    const auto& a = p.a;
    const double* s = p.s;
    const double* c = p.c;
    // The first two columns of the result combine elements of the top rows with c, the last two
    // combine elements of the bottom rows with s. The signs alternate like a chessboard.
    out[0][0] = a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3];
    out[0][1] = -a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3];
    out[0][2] = a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3];
    out[0][3] = -a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3];
    out[1][0] = -a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1];
    out[1][1] = a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1];
    out[1][2] = -a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1];
    out[1][3] = a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1];
    out[2][0] = a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0];
    out[2][1] = -a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0];
    out[2][2] = a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0];
    out[2][3] = -a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0];
    out[3][0] = -a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0];
    out[3][1] = a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0];
    out[3][2] = -a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0];
    out[3][3] = a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0];
}
} // namespace

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut)
{
    *pOut = D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                       0.0f, 1.0f);
    return pOut;
}

bool D3DXMatrixIsIdentity(const D3DXMATRIX* pM)
{
    // The comparison is exact, so a product that is off by a rounding error does not count as
    // identity.
    D3DXMATRIX identity;
    return *pM == *D3DXMatrixIdentity(&identity);
}

float D3DXMatrixDeterminant(const D3DXMATRIX* pM)
{
    return static_cast<float>(DeterminantOf(ComputeMinors(*pM)));
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM)
{
    // Writing straight into pOut would overwrite elements still to be read when pOut is pM.
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = pM->m[column][row];
    *pOut = result;
    return pOut;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    // With row vectors, v * (M1 * M2) applies pM1 first and pM2 second.
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row][column] = pM1->m[row][0] * pM2->m[0][column] + pM1->m[row][1] * pM2->m[1][column] +
                                    pM1->m[row][2] * pM2->m[2][column] + pM1->m[row][3] * pM2->m[3][column];
    *pOut = result;
    return pOut;
}

// Transposes the finished product, not one of the operands.
D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2)
{
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, pM1, pM2);
    return D3DXMatrixTranspose(pOut, &product);
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM)
{
    const MinorPairs minors = ComputeMinors(*pM);
    const double determinant = DeterminantOf(minors);
    // Optional, and stored even when the inversion fails. A tiny determinant can narrow to 0 here
    // although the inverse exists, as with 1e-15 along the whole diagonal, so callers should test
    // the returned pointer instead.
    if (pDeterminant)
        *pDeterminant = static_cast<float>(determinant);
    // Only an exact zero counts as singular; there is no tolerance.
    if (determinant == 0.0 || !std::isfinite(determinant))
        return nullptr;

    double adjugate[4][4];
    Adjugate(minors, adjugate);
    D3DXMATRIX result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // For a scale of 2 on three axes the determinant is 8 and the first cofactor 4, giving
            // 0.5.
            const float value = static_cast<float>(adjugate[row][column] / determinant);
            // An element that is not finite as a float fails the whole inversion, and pOut keeps
            // its old contents.
            if (!std::isfinite(value))
                return nullptr;
            result.m[row][column] = value;
        }
    *pOut = result;
    return pOut;
}
