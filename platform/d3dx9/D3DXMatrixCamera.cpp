#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"

#include <cmath>

namespace
{
// The view basis as columns, the eye moved to the origin. back is the view-space z axis in world space.
D3DXMATRIX ViewFromAxes(const D3DXVECTOR3& eye, const D3DXVECTOR3& back, const D3DXVECTOR3& up)
{
    D3DXVECTOR3 zAxis, xAxis, yAxis;
    D3DXVec3Normalize(&zAxis, &back);
    D3DXVec3Cross(&xAxis, &up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    return D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f, //
                      xAxis.y, yAxis.y, zAxis.y, 0.0f, //
                      xAxis.z, yAxis.z, zAxis.z, 0.0f, //
                      -D3DXVec3Dot(&xAxis, &eye), -D3DXVec3Dot(&yAxis, &eye), -D3DXVec3Dot(&zAxis, &eye),
                      1.0f);
}

// Perspective from the x and y scales and the centre offsets; rh flips the view direction to -z.
D3DXMATRIX Perspective(float xScale, float yScale, float xOffset, float yOffset, float zn, float zf, bool rh)
{
    const float sign = rh ? -1.0f : 1.0f;
    const float zScale = zf / (zf - zn);
    return D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f,                            //
                      0.0f, yScale, 0.0f, 0.0f,                            //
                      sign * xOffset, sign * yOffset, sign * zScale, sign, //
                      0.0f, 0.0f, -zn * zScale, 0.0f);
}

D3DXMATRIX Orthographic(float l, float r, float b, float t, float zn, float zf, bool rh)
{
    const float sign = rh ? -1.0f : 1.0f;
    return D3DXMATRIX(2.0f / (r - l), 0.0f, 0.0f, 0.0f,   //
                      0.0f, 2.0f / (t - b), 0.0f, 0.0f,   //
                      0.0f, 0.0f, sign / (zf - zn), 0.0f, //
                      (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1.0f);
}
} // namespace

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    *pOut = ViewFromAxes(*pEye, *pEye - *pAt, *pUp);
    return pOut;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    *pOut = ViewFromAxes(*pEye, *pAt - *pEye, *pUp);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* pOut, float w, float h, float zn, float zf)
{
    *pOut = Perspective(2.0f * zn / w, 2.0f * zn / h, 0.0f, 0.0f, zn, zf, true);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, float w, float h, float zn, float zf)
{
    *pOut = Perspective(2.0f * zn / w, 2.0f * zn / h, 0.0f, 0.0f, zn, zf, false);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, float fovy, float Aspect, float zn, float zf)
{
    const float yScale = 1.0f / std::tan(fovy * 0.5f);
    *pOut = Perspective(yScale / Aspect, yScale, 0.0f, 0.0f, zn, zf, true);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float Aspect, float zn, float zf)
{
    const float yScale = 1.0f / std::tan(fovy * 0.5f);
    *pOut = Perspective(yScale / Aspect, yScale, 0.0f, 0.0f, zn, zf, false);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* pOut, float l, float r, float b, float t, float zn,
                                             float zf)
{
    *pOut = Perspective(2.0f * zn / (r - l), 2.0f * zn / (t - b), (l + r) / (l - r), (t + b) / (b - t), zn,
                        zf, true);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t, float zn,
                                             float zf)
{
    *pOut = Perspective(2.0f * zn / (r - l), 2.0f * zn / (t - b), (l + r) / (l - r), (t + b) / (b - t), zn,
                        zf, false);
    return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* pOut, float w, float h, float zn, float zf)
{
    *pOut = Orthographic(-0.5f * w, 0.5f * w, -0.5f * h, 0.5f * h, zn, zf, true);
    return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, float w, float h, float zn, float zf)
{
    *pOut = Orthographic(-0.5f * w, 0.5f * w, -0.5f * h, 0.5f * h, zn, zf, false);
    return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* pOut, float l, float r, float b, float t, float zn,
                                       float zf)
{
    *pOut = Orthographic(l, r, b, t, zn, zf, true);
    return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t, float zn,
                                       float zf)
{
    *pOut = Orthographic(l, r, b, t, zn, zf, false);
    return pOut;
}
