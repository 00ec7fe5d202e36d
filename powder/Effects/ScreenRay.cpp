#include "powder/Effects/ScreenRay.h"

#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"

void ScreenPointToRay(const D3DXMATRIX& view, const D3DXMATRIX& projection, float x, float y, float width,
                      float height, D3DXVECTOR3& vOrigin, D3DXVECTOR3& vDirection)
{
    const float vx = (2.0f * x / width - 1.0f) / projection._11;
    const float vy = -(2.0f * y / height - 1.0f) / projection._22;
    D3DXMATRIX m;
    D3DXMatrixInverse(&m, nullptr, &view);
    // A right-handed view looks down its -z axis: the third row of the inverse points backwards, so it
    // is subtracted (adding it would mirror every pick through the eye).
    vDirection = D3DXVECTOR3(vx * m._11 + vy * m._21 - m._31, vx * m._12 + vy * m._22 - m._32,
                             vx * m._13 + vy * m._23 - m._33);
    vOrigin = D3DXVECTOR3(m._41, m._42, m._43);
}

bool ProjectToScreen(const D3DXMATRIX& worldViewProjection, const D3DXVECTOR3& vPoint, float width,
                     float height, D3DXVECTOR2& vPixel)
{
    D3DXVECTOR4 p;
    D3DXVec3Transform(&p, &vPoint, &worldViewProjection);
    if (p.w == 0.0f)
        return false;
    vPixel = D3DXVECTOR2((p.x / p.w + 1.0f) * 0.5f * width, (1.0f - p.y / p.w) * 0.5f * height);
    return true;
}

bool IntersectLevelPlane(const D3DXVECTOR3& vOrigin, const D3DXVECTOR3& vDirection, D3DXVECTOR3& vPoint)
{
    if (vDirection.z == 0.0f)
        return false;
    const float t = -vOrigin.z / vDirection.z;
    vPoint = vOrigin + vDirection * t;
    vPoint.z = 0.0f;
    return true;
}
