#include "platform/d3dx9/D3DXQuaternionFunctions.h"

#include "platform/d3dx9/D3DXVectorFunctions.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below this angle between two quaternions sin(theta) loses its precision and slerp falls back to a
// straight blend, which is then indistinguishable.
constexpr float kSlerpLinearThreshold = 1e-4f;

float ClampedAcos(float value)
{
    return std::acos(std::clamp(value, -1.0f, 1.0f));
}

// The largest diagonal term picks the component computed from a square root, which keeps the
// division well away from zero.
D3DXQUATERNION FromRotationRows(const D3DXMATRIX& m)
{
    const float trace = m._11 + m._22 + m._33;
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        return D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, 0.25f * s);
    }
    if (m._11 >= m._22 && m._11 >= m._33)
    {
        const float s = std::sqrt(1.0f + m._11 - m._22 - m._33) * 2.0f;
        return D3DXQUATERNION(0.25f * s, (m._12 + m._21) / s, (m._13 + m._31) / s, (m._23 - m._32) / s);
    }
    if (m._22 >= m._33)
    {
        const float s = std::sqrt(1.0f + m._22 - m._11 - m._33) * 2.0f;
        return D3DXQUATERNION((m._12 + m._21) / s, 0.25f * s, (m._23 + m._32) / s, (m._31 - m._13) / s);
    }
    const float s = std::sqrt(1.0f + m._33 - m._11 - m._22) * 2.0f;
    return D3DXQUATERNION((m._13 + m._31) / s, (m._23 + m._32) / s, 0.25f * s, (m._12 - m._21) / s);
}
} // namespace

D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q)
{
    D3DXQuaternionMultiply(this, this, &q);
    return *this;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const
{
    D3DXQUATERNION result;
    D3DXQuaternionMultiply(&result, this, &q);
    return result;
}

void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* pQ, D3DXVECTOR3* pAxis, float* pAngle)
{
    const D3DXQUATERNION q = *pQ;
    if (pAxis)
        *pAxis = D3DXVECTOR3(q.x, q.y, q.z);
    if (pAngle)
        *pAngle = 2.0f * ClampedAcos(q.w);
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM)
{
    *pOut = FromRotationRows(*pM);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, float Angle)
{
    D3DXVECTOR3 axis;
    D3DXVec3Normalize(&axis, pV);
    if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f)
        return D3DXQuaternionIdentity(pOut);
    const float s = std::sin(0.5f * Angle);
    *pOut = D3DXQUATERNION(axis.x * s, axis.y * s, axis.z * s, std::cos(0.5f * Angle));
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, float Yaw, float Pitch, float Roll)
{
    const D3DXQUATERNION roll(0.0f, 0.0f, std::sin(0.5f * Roll), std::cos(0.5f * Roll));
    const D3DXQUATERNION pitch(std::sin(0.5f * Pitch), 0.0f, 0.0f, std::cos(0.5f * Pitch));
    const D3DXQUATERNION yaw(0.0f, std::sin(0.5f * Yaw), 0.0f, std::cos(0.5f * Yaw));
    *pOut = roll * pitch * yaw;
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                       const D3DXQUATERNION* pQ2)
{
    const D3DXQUATERNION a = *pQ2;
    const D3DXQUATERNION b = *pQ1;
    *pOut = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, //
                           a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, //
                           a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, //
                           a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    const float lengthSquared = D3DXQuaternionLengthSq(pQ);
    *pOut = lengthSquared == 0.0f ? D3DXQUATERNION() : *pQ / std::sqrt(lengthSquared);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    const float lengthSquared = D3DXQuaternionLengthSq(pQ);
    if (lengthSquared == 0.0f)
    {
        *pOut = D3DXQUATERNION();
        return pOut;
    }
    D3DXQUATERNION conjugate;
    D3DXQuaternionConjugate(&conjugate, pQ);
    *pOut = conjugate / lengthSquared;
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionLn(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    const float halfAngle = ClampedAcos(pQ->w);
    const float s = std::sin(halfAngle);
    const float k = s > kSlerpLinearThreshold ? halfAngle / s : 1.0f;
    *pOut = D3DXQUATERNION(pQ->x * k, pQ->y * k, pQ->z * k, 0.0f);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionExp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ)
{
    const float halfAngle = std::sqrt(pQ->x * pQ->x + pQ->y * pQ->y + pQ->z * pQ->z);
    const float k = halfAngle > kSlerpLinearThreshold ? std::sin(halfAngle) / halfAngle : 1.0f;
    *pOut = D3DXQUATERNION(pQ->x * k, pQ->y * k, pQ->z * k, std::cos(halfAngle));
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                    const D3DXQUATERNION* pQ2, float t)
{
    const D3DXQUATERNION from = *pQ1;
    D3DXQUATERNION to = *pQ2;
    float cosTheta = D3DXQuaternionDot(&from, &to);
    // q and -q are the same rotation; taking the nearer one keeps the path on the shorter arc, and turns
    // the antipodal case (to = -from) into the trivial one instead of a division by sin(pi) = 0.
    if (cosTheta < 0.0f)
    {
        to = -to;
        cosTheta = -cosTheta;
    }
    float fromWeight = 1.0f - t;
    float toWeight = t;
    if (1.0f - cosTheta > kSlerpLinearThreshold)
    {
        const float theta = ClampedAcos(cosTheta);
        const float sinTheta = std::sin(theta);
        fromWeight = std::sin((1.0f - t) * theta) / sinTheta;
        toWeight = std::sin(t * theta) / sinTheta;
    }
    *pOut = from * fromWeight + to * toWeight;
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pA,
                                    const D3DXQUATERNION* pB, const D3DXQUATERNION* pC, float t)
{
    D3DXQUATERNION outer, inner;
    D3DXQuaternionSlerp(&outer, pQ1, pC, t);
    D3DXQuaternionSlerp(&inner, pA, pB, t);
    return D3DXQuaternionSlerp(pOut, &outer, &inner, 2.0f * t * (1.0f - t));
}

D3DXQUATERNION* D3DXQuaternionBaryCentric(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                          const D3DXQUATERNION* pQ2, const D3DXQUATERNION* pQ3, float f,
                                          float g)
{
    const float sum = f + g;
    if (sum == 0.0f)
    {
        *pOut = *pQ1;
        return pOut;
    }
    D3DXQUATERNION towardsSecond, towardsThird;
    D3DXQuaternionSlerp(&towardsSecond, pQ1, pQ2, sum);
    D3DXQuaternionSlerp(&towardsThird, pQ1, pQ3, sum);
    return D3DXQuaternionSlerp(pOut, &towardsSecond, &towardsThird, g / sum);
}
