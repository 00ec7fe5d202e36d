/*
 * Guards D3DX math functions against overwriting an input element that a later step still has to
 * read. The checks fill a separate result from constant inputs, repeat the call with the output
 * pointing at a mutable copy, and compare the two without tolerance. Successive checks share those
 * copies, so an overwritten one must be reset before it serves as input again.
 */
#include "platform/d3dx9/tests/D3DXExpect.h"

using d3dx_test::Rows;

namespace
{
// Each function is called once into a separate output and once into one of its own inputs; D3DX
// allows the latter, so the results must match bit for bit.
const D3DXMATRIX kA = Rows({1, 2, 0, 0, -1, 3, 0.5f, 0, 0, 0, 2, 0, 4, -2, 1, 1});
// The 0.25 in the last column makes w vary: the point (1, 2, 3) gets w = 3 * 0.25 + 1 = 1.75, so
// TransformCoord really has to divide.
const D3DXMATRIX kB = Rows({0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0.25f, 1, 2, 3, 1});

TEST(OutputAliasing, MatrixFunctions)
{
    D3DXMATRIX separate, a = kA, b = kB;
    D3DXMatrixMultiply(&separate, &kA, &kB);
    EXPECT_EQ(*D3DXMatrixMultiply(&a, &a, &b), separate);
    a = kA;
    EXPECT_EQ(*D3DXMatrixMultiply(&b, &a, &b), separate);
    b = kB;
    D3DXMatrixMultiply(&separate, &kA, &kA);
    EXPECT_EQ(*D3DXMatrixMultiply(&a, &a, &a), separate);

    a = kA;
    D3DXMatrixTranspose(&separate, &kA);
    EXPECT_EQ(*D3DXMatrixTranspose(&a, &a), separate);
    a = kA;
    D3DXMatrixMultiplyTranspose(&separate, &kA, &kB);
    EXPECT_EQ(*D3DXMatrixMultiplyTranspose(&b, &a, &b), separate);
    b = kB;
    D3DXMatrixInverse(&separate, nullptr, &kA);
    // kA has determinant 2 * (1 * 3 + 2 * 1) = 10, so the inverse exists. A singular matrix would
    // return null, which this line would dereference.
    EXPECT_EQ(*D3DXMatrixInverse(&a, nullptr, &a), separate);
}

TEST(OutputAliasing, VectorFunctions)
{
    const D3DXVECTOR3 p(1, 2, 3), q(-2, 0.5f, 4);
    D3DXVECTOR3 separate, v = p, w = q;
    D3DXVec3Cross(&separate, &p, &q);
    // The new y is v.z * w.x - v.x * w.z, so it still needs the old x after the new x is known.
    EXPECT_EQ(*D3DXVec3Cross(&v, &v, &w), separate);
    v = p;
    EXPECT_EQ(*D3DXVec3Cross(&w, &v, &w), separate);
    w = q;
    D3DXVec3TransformCoord(&separate, &p, &kB);
    EXPECT_EQ(*D3DXVec3TransformCoord(&v, &v, &kB), separate);
    v = p;
    D3DXVec3TransformNormal(&separate, &p, &kA);
    EXPECT_EQ(*D3DXVec3TransformNormal(&v, &v, &kA), separate);
    v = p;
    D3DXVec3Hermite(&separate, &p, &q, &q, &p, 0.3f);
    // The output is both the first end point and the last tangent.
    EXPECT_EQ(*D3DXVec3Hermite(&v, &v, &w, &w, &v, 0.3f), separate);
    v = p;
    D3DXVec3CatmullRom(&separate, &p, &q, &p, &q, 0.6f);
    EXPECT_EQ(*D3DXVec3CatmullRom(&w, &v, &w, &v, &w, 0.6f), separate);

    const D3DXVECTOR2 r(3, -1), s(0.5f, 2);
    D3DXVECTOR2 separate2, x = r, y = s;
    D3DXVec2TransformCoord(&separate2, &r, &kB);
    EXPECT_EQ(*D3DXVec2TransformCoord(&x, &x, &kB), separate2);
    x = r;
    D3DXVec2Hermite(&separate2, &r, &s, &s, &r, 0.7f);
    EXPECT_EQ(*D3DXVec2Hermite(&y, &x, &y, &y, &x, 0.7f), separate2);

    const D3DXVECTOR4 t(1, 2, 3, 4);
    D3DXVECTOR4 separate4, z = t;
    D3DXVec4Transform(&separate4, &t, &kA);
    EXPECT_EQ(*D3DXVec4Transform(&z, &z, &kA), separate4);
}

TEST(OutputAliasing, QuaternionFunctions)
{
    const D3DXVECTOR3 axis1(1, 0, 1), axis2(0, 1, -1);
    D3DXQUATERNION p, q;
    D3DXQuaternionRotationAxis(&p, &axis1, 0.8f);
    D3DXQuaternionRotationAxis(&q, &axis2, 2.1f);
    D3DXQUATERNION separate, a = p, b = q;
    D3DXQuaternionMultiply(&separate, &p, &q);
    EXPECT_EQ(*D3DXQuaternionMultiply(&a, &a, &b), separate);
    a = p;
    EXPECT_EQ(*D3DXQuaternionMultiply(&b, &a, &b), separate);
    b = q;
    // Quaternion products depend on order, so this also pins a *= b to the order of
    // D3DXQuaternionMultiply(&out, &a, &b).
    a *= b;
    EXPECT_EQ(a, separate);
    a = p;
    D3DXQuaternionSlerp(&separate, &p, &q, 0.4f);
    EXPECT_EQ(*D3DXQuaternionSlerp(&a, &a, &b, 0.4f), separate);
    a = p;
    EXPECT_EQ(*D3DXQuaternionSlerp(&b, &a, &b, 0.4f), separate);
    b = q;
    D3DXQuaternionInverse(&separate, &p);
    EXPECT_EQ(*D3DXQuaternionInverse(&a, &a), separate);
    a = p;
    D3DXQuaternionLn(&separate, &p);
    EXPECT_EQ(*D3DXQuaternionLn(&a, &a), separate);
}
} // namespace
