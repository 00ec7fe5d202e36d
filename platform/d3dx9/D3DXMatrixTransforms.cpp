#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXQuaternionFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"

#include <cmath>

namespace
{
D3DXMATRIX Identity()
{
    D3DXMATRIX identity;
    return *D3DXMatrixIdentity(&identity);
}

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX result;
    return *D3DXMatrixTranslation(&result, x, y, z);
}

D3DXMATRIX TranslationOrIdentity(const D3DXVECTOR3* pV, float sign)
{
    return pV ? Translation(sign * pV->x, sign * pV->y, sign * pV->z) : Identity();
}

D3DXMATRIX TranslationOrIdentity(const D3DXVECTOR2* pV, float sign)
{
    return pV ? Translation(sign * pV->x, sign * pV->y, 0.0f) : Identity();
}

D3DXMATRIX RotationOrIdentity(const D3DXQUATERNION* pQ)
{
    D3DXMATRIX result;
    return pQ ? *D3DXMatrixRotationQuaternion(&result, pQ) : Identity();
}

D3DXMATRIX RotationZ(float angle)
{
    D3DXMATRIX result;
    return *D3DXMatrixRotationZ(&result, angle);
}

D3DXMATRIX Transposed(const D3DXMATRIX& m)
{
    D3DXMATRIX result;
    return *D3DXMatrixTranspose(&result, &m);
}

// Rotation about a centre: move the centre to the origin, rotate, move back.
D3DXMATRIX AboutCentre(const D3DXMATRIX& toOrigin, const D3DXMATRIX& rotation, const D3DXMATRIX& back)
{
    return toOrigin * rotation * back;
}
} // namespace

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz)
{
    *pOut =
        D3DXMATRIX(sx, 0.0f, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 0.0f, sz, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z)
{
    *pOut = D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, x, y, z, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, float Angle)
{
    const float c = std::cos(Angle);
    const float s = std::sin(Angle);
    *pOut = D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float Angle)
{
    const float c = std::cos(Angle);
    const float s = std::sin(Angle);
    *pOut = D3DXMATRIX(c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float Angle)
{
    const float c = std::cos(Angle);
    const float s = std::sin(Angle);
    *pOut = D3DXMATRIX(c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, float Angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, pV);
    const float c = std::cos(Angle);
    const float s = std::sin(Angle);
    const float k = 1.0f - c;
    *pOut = D3DXMATRIX(k * n.x * n.x + c, k * n.x * n.y + s * n.z, k * n.x * n.z - s * n.y, 0.0f, //
                       k * n.x * n.y - s * n.z, k * n.y * n.y + c, k * n.y * n.z + s * n.x, 0.0f, //
                       k * n.x * n.z + s * n.y, k * n.y * n.z - s * n.x, k * n.z * n.z + c, 0.0f, //
                       0.0f, 0.0f, 0.0f, 1.0f);
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
        D3DXMatrixIdentity(pOut);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ)
{
    const float x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
    *pOut = D3DXMATRIX(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f, //
                       2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f, //
                       2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f, //
                       0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float Yaw, float Pitch, float Roll)
{
    D3DXMATRIX roll, pitch, yaw;
    D3DXMatrixRotationZ(&roll, Roll);
    D3DXMatrixRotationX(&pitch, Pitch);
    D3DXMatrixRotationY(&yaw, Yaw);
    *pOut = roll * pitch * yaw;
    return pOut;
}

D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* pOut, const D3DXVECTOR3* pScalingCenter,
                                     const D3DXQUATERNION* pScalingRotation, const D3DXVECTOR3* pScaling,
                                     const D3DXVECTOR3* pRotationCenter, const D3DXQUATERNION* pRotation,
                                     const D3DXVECTOR3* pTranslation)
{
    D3DXMATRIX scaling = Identity();
    if (pScaling)
        D3DXMatrixScaling(&scaling, pScaling->x, pScaling->y, pScaling->z);
    const D3DXMATRIX scalingRotation = RotationOrIdentity(pScalingRotation);
    const D3DXMATRIX scaleAxes = Transposed(scalingRotation) * scaling * scalingRotation;
    const D3DXMATRIX scaled = AboutCentre(TranslationOrIdentity(pScalingCenter, -1.0f), scaleAxes,
                                          TranslationOrIdentity(pScalingCenter, 1.0f));
    const D3DXMATRIX rotated =
        AboutCentre(TranslationOrIdentity(pRotationCenter, -1.0f), RotationOrIdentity(pRotation),
                    TranslationOrIdentity(pRotationCenter, 1.0f));
    *pOut = scaled * rotated * TranslationOrIdentity(pTranslation, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* pOut, const D3DXVECTOR2* pScalingCenter,
                                       float ScalingRotation, const D3DXVECTOR2* pScaling,
                                       const D3DXVECTOR2* pRotationCenter, float Rotation,
                                       const D3DXVECTOR2* pTranslation)
{
    D3DXMATRIX scaling = Identity();
    if (pScaling)
        D3DXMatrixScaling(&scaling, pScaling->x, pScaling->y, 1.0f);
    const D3DXMATRIX scaleAxes = RotationZ(-ScalingRotation) * scaling * RotationZ(ScalingRotation);
    const D3DXMATRIX scaled = AboutCentre(TranslationOrIdentity(pScalingCenter, -1.0f), scaleAxes,
                                          TranslationOrIdentity(pScalingCenter, 1.0f));
    const D3DXMATRIX rotated = AboutCentre(TranslationOrIdentity(pRotationCenter, -1.0f), RotationZ(Rotation),
                                           TranslationOrIdentity(pRotationCenter, 1.0f));
    *pOut = scaled * rotated * TranslationOrIdentity(pTranslation, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* pOut, float Scaling,
                                           const D3DXVECTOR3* pRotationCenter,
                                           const D3DXQUATERNION* pRotation, const D3DXVECTOR3* pTranslation)
{
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, Scaling, Scaling, Scaling);
    const D3DXMATRIX rotated =
        AboutCentre(TranslationOrIdentity(pRotationCenter, -1.0f), RotationOrIdentity(pRotation),
                    TranslationOrIdentity(pRotationCenter, 1.0f));
    *pOut = scaling * rotated * TranslationOrIdentity(pTranslation, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixAffineTransformation2D(D3DXMATRIX* pOut, float Scaling,
                                             const D3DXVECTOR2* pRotationCenter, float Rotation,
                                             const D3DXVECTOR2* pTranslation)
{
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, Scaling, Scaling, 1.0f);
    const D3DXMATRIX rotated = AboutCentre(TranslationOrIdentity(pRotationCenter, -1.0f), RotationZ(Rotation),
                                           TranslationOrIdentity(pRotationCenter, 1.0f));
    *pOut = scaling * rotated * TranslationOrIdentity(pTranslation, 1.0f);
    return pOut;
}
