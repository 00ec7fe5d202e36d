#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CPowderBall;

// A point tied to a triangle of three moving positions by barycentric weights, so that it follows
// the triangle as it deforms: V1 + u (V2 - V1) + v (V3 - V1).
struct TPointOnFace
{
    D3DXVECTOR2 m_vPoint{0.0f, 0.0f};
    const D3DXVECTOR2* m_pV1 = nullptr;
    const D3DXVECTOR2* m_pV2 = nullptr;
    const D3DXVECTOR2* m_pV3 = nullptr;
    float m_fU = 0.0f;
    float m_fV = 0.0f;
    const CPowderBall* m_pOwner = nullptr;

    // Ties vPoint to the triangle. All three vertices must be given and the triangle must have an
    // area: either failure is reported and leaves the point unbound (false).
    bool Bind(const D3DXVECTOR2& vPoint, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2,
              const D3DXVECTOR2* pV3);
    bool IsBound() const { return m_pV1 != nullptr; }
    // Where the weights put the point on the triangle as it stands now; the point itself when unbound.
    D3DXVECTOR2 Evaluate() const;
};

// The weights of vPoint on the triangle; false for a triangle without area (|cross| <= 1e-6).
bool BarycentricWeights(const D3DXVECTOR2& vPoint, const D3DXVECTOR2& v1, const D3DXVECTOR2& v2,
                        const D3DXVECTOR2& v3, float* pU, float* pV);
