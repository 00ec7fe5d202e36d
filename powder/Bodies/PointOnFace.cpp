/*
 * Ties a point to a triangle through two weights solved once and later applied to wherever the
 * vertices are. Bind stores the addresses of the vertices, not copies, so the three vectors must
 * stay in place for as long as the point is evaluated.
 */
#include "powder/Bodies/PointOnFace.h"

#include "platform/win32/AssertReport.h"

#include <cmath>

namespace
{
constexpr float kMinTriangleCross = 1e-6f;

float Cross(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    return a.x * b.y - a.y * b.x;
}
} // namespace

bool BarycentricWeights(const D3DXVECTOR2& vPoint, const D3DXVECTOR2& v1, const D3DXVECTOR2& v2,
                        const D3DXVECTOR2& v3, float* pU, float* pV)
{
    const D3DXVECTOR2 e1 = v2 - v1;
    const D3DXVECTOR2 e2 = v3 - v1;
    const float fDiv = Cross(e1, e2);
    // Written as a negated test so that a NaN cross product is refused too.
    if (!(std::fabs(fDiv) > kMinTriangleCross))
        return false;
    // For the triangle (0,0), (4,0), (0,2) and the point (1,1), fDiv is 8, u is 2/8 and v is 4/8.
    const D3DXVECTOR2 p = vPoint - v1;
    *pU = Cross(p, e2) / fDiv;
    *pV = Cross(e1, p) / fDiv;
    return true;
}

bool TPointOnFace::Bind(const D3DXVECTOR2& vPoint, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2,
                        const D3DXVECTOR2* pV3)
{
    RUNTIME_ASSERT_AT(pV1, "pV1", "PointOnFace.h");
    RUNTIME_ASSERT_AT(pV2, "pV2", "PointOnFace.h");
    RUNTIME_ASSERT_AT(pV3, "pV3", "PointOnFace.h");
    if (!pV1 || !pV2 || !pV3)
        return false;
    float u = 0.0f;
    float v = 0.0f;
    const bool bHasArea = BarycentricWeights(vPoint, *pV1, *pV2, *pV3, &u, &v);
    RUNTIME_ASSERT_AT(bHasArea, "ABS( fDiv ) > EPSILON", "PointOnFace.h");
    if (!bHasArea)
        return false;
    // Members are written only after both tests have passed, so a failed call changes none of
    // them.
    m_vPoint = vPoint;
    m_pV1 = pV1;
    m_pV2 = pV2;
    m_pV3 = pV3;
    m_fU = u;
    m_fV = v;
    return true;
}

D3DXVECTOR2 TPointOnFace::Evaluate() const
{
    if (!IsBound())
        return m_vPoint;
    return *m_pV1 + (*m_pV2 - *m_pV1) * m_fU + (*m_pV3 - *m_pV1) * m_fV;
}
