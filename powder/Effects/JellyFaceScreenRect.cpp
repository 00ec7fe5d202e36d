// Where a face's draws land on screen: each clip-on's rectangle as its effects place it (centre plus
// half of each full-length axis either way, plus the quad's own corners, which lie at the origin for
// every clip-on the game makes), through the matrices its render object draws with.
#include "coreengine/Graphics/Render/RenderObject.h"
#include "powder/Effects/JellyClipOn.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Effects/QuadBounds.h"

#include <algorithm>

namespace
{
// The world box of the clip-on's quad.
TQuadBounds WorldBoundsOf(const CJellyClipOn& clipOn, const CRenderObject& quad)
{
    const D3DXVECTOR2 vHalfX = clipOn.m_vAxisX * (0.5f * clipOn.m_fWidth);
    const D3DXVECTOR2 vHalfY = clipOn.m_vAxisY * (0.5f * clipOn.m_fHeight);
    TQuadBounds corners;
    for (const float fX : {-1.0f, 1.0f})
        for (const float fY : {-1.0f, 1.0f})
        {
            const D3DXVECTOR2 v = clipOn.m_vCenter + vHalfX * fX + vHalfY * fY;
            corners.Add(v.x, v.y, 0.0f);
        }
    const TRenderVertex* pVertices = quad.GetVertices();
    if (!pVertices || quad.GetVertexCount() == 0)
        return corners;
    TQuadBounds offsets;
    for (unsigned i = 0; i < quad.GetVertexCount(); ++i)
        offsets.Add(pVertices[i].x, pVertices[i].y, pVertices[i].z);
    TQuadBounds bounds;
    bounds.Add(corners.vMin.x + offsets.vMin.x, corners.vMin.y + offsets.vMin.y, offsets.vMin.z);
    bounds.Add(corners.vMax.x + offsets.vMax.x, corners.vMax.y + offsets.vMax.y, offsets.vMax.z);
    return bounds;
}

// The pixels of the view the clip-on's quad can reach; the whole view when it has no quad of its own to
// say where it draws.
D3DRECT ScreenRectOfClipOn(const CJellyClipOn& clipOn, const D3DVIEWPORT9& view)
{
    const CRenderObject* pQuad = clipOn.GetRenderObject();
    if (!pQuad)
        return WholeViewRect(view);
    return ScreenRectOf(WorldBoundsOf(clipOn, *pQuad), view, pQuad->GetMatrices().worldViewProjection);
}
} // namespace

std::vector<D3DRECT> CJellyFace::ScreenRectsOfAll(CJellyFace* const* ppFaces, int nCount,
                                                  const D3DVIEWPORT9& view)
{
    std::vector<D3DRECT> rects;
    const auto add = [&](const CJellyClipOn* pClipOn)
    {
        if (pClipOn)
            rects.push_back(ScreenRectOfClipOn(*pClipOn, view));
    };
    for (int i = 0; i < nCount; ++i)
    {
        const CJellyFace* pFace = ppFaces[i];
        if (!pFace || !pFace->IsDrawn())
            continue;
        add(pFace->m_pEyes);
        add(pFace->m_pMouth);
        for (const TFacePropPlacement& prop : pFace->m_Props)
            add(prop.pClipOn);
    }
    return rects;
}
