#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/Render/CutOutMesh.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/MainLayerCutOut.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTopLevelLargestTexelsPerPixel = 1.35f;

// How many texels of the layer's picture one pixel of the viewport shows, across or down (the
// larger); 0 when the layer or its picture is missing or the layer does not face the camera.
float TexelsPerPixel(const CGraphicsLayer& layer, const D3DXMATRIX& viewProjection, const D3DVIEWPORT9& view)
{
    const TRenderVertex* pCorners = layer.GetVertices();
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    if (!pCorners || layer.GetVertexCount() != 4 ||
        !GetTextureHandleSize(layer.GetTexture(), &fWidth, &fHeight))
        return 0.0f;
    // Corners 3, 2 and 0: top left, top right and bottom left.
    constexpr int kCorners[3] = {3, 2, 0};
    D3DXVECTOR2 screen[3];
    for (int k = 0; k < 3; ++k)
    {
        const TRenderVertex& v = pCorners[kCorners[k]];
        D3DXVECTOR4 clip;
        const D3DXVECTOR4 world(v.x, v.y, v.z, 1.0f);
        D3DXVec4Transform(&clip, &world, &viewProjection);
        if (!(clip.w > 0.0f))
            return 0.0f;
        screen[k] = D3DXVECTOR2(clip.x / clip.w * 0.5f * static_cast<float>(view.Width),
                                clip.y / clip.w * 0.5f * static_cast<float>(view.Height));
    }
    const auto length = [](const D3DXVECTOR2& a, const D3DXVECTOR2& b)
    { return std::hypot(b.x - a.x, b.y - a.y); };
    const float across = length(screen[0], screen[1]);
    const float down = length(screen[0], screen[2]);
    if (!(across > 0.0f) || !(down > 0.0f))
        return 0.0f;
    return std::max(fWidth / across, fHeight / down);
}
} // namespace

CCutOutMesh* CutOutForViewport(const CGameScene& scene, const CGraphicsLayer& main, const D3DVIEWPORT9& view)
{
    CCutOutMesh* pMesh = scene.m_pCutOutMesh;
    if (!pMesh)
        return nullptr;
    return pMesh->CoversAt(TexelsPerPixel(main, scene.m_matView * scene.m_matProj, view)) ? pMesh : nullptr;
}

bool MainLayerShowsTopLevel(const CGameScene& scene, const CGraphicsLayer& main, const D3DVIEWPORT9& view)
{
    const float fTexels = TexelsPerPixel(main, scene.m_matView * scene.m_matProj, view);
    return fTexels > 0.0f && fTexels <= kTopLevelLargestTexelsPerPixel;
}
