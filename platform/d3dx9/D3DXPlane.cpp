#include "platform/d3dx9/D3DXPlane.h"

#include "platform/d3dx9/D3DXVectorFunctions.h"

#include <cmath>

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP)
{
    const float lengthSquared = pP->a * pP->a + pP->b * pP->b + pP->c * pP->c;
    *pOut = lengthSquared == 0.0f ? D3DXPLANE() : *pP / std::sqrt(lengthSquared);
    return pOut;
}

D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* pOut, const D3DXPLANE* pP, const D3DXVECTOR3* pV1,
                                    const D3DXVECTOR3* pV2)
{
    const D3DXVECTOR3 direction = *pV2 - *pV1;
    const float along = D3DXPlaneDotNormal(pP, &direction);
    if (along == 0.0f)
        return nullptr;
    const float t = -D3DXPlaneDotCoord(pP, pV1) / along;
    *pOut = *pV1 + direction * t;
    return pOut;
}

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal)
{
    *pOut = D3DXPLANE(pNormal->x, pNormal->y, pNormal->z, -D3DXVec3Dot(pPoint, pNormal));
    return pOut;
}

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                               const D3DXVECTOR3* pV3)
{
    const D3DXVECTOR3 point = *pV1;
    const D3DXVECTOR3 edge1 = *pV2 - point;
    const D3DXVECTOR3 edge2 = *pV3 - point;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &edge1, &edge2);
    D3DXVec3Normalize(&normal, &normal);
    return D3DXPlaneFromPointNormal(pOut, &point, &normal);
}

D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* pOut, const D3DXPLANE* pP, const D3DXMATRIX* pM)
{
    const D3DXVECTOR4 plane(pP->a, pP->b, pP->c, pP->d);
    D3DXVECTOR4 result;
    D3DXVec4Transform(&result, &plane, pM);
    *pOut = D3DXPLANE(result.x, result.y, result.z, result.w);
    return pOut;
}
