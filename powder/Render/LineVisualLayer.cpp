/*
 * Builds the scene layer that shows a line's picture or video. MakeVisual creates the layer, sets
 * up its effect, loads the content by file extension, places it relative to the main layer and
 * hands it to the scene's layer list. LoadImage serves the still pictures and may crop them and
 * move the centre, so it has to run before the placement and the texture ratios, which both use
 * that centre.
 */
#include "powder/Render/LineVisualLayer.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Render/RenderTarget.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "powder/Scene/GameScene.h"

#include <strings.h>

namespace
{
// Case does not matter, so "clip.AVI" counts as "avi". A name without a dot has no extension and
// goes the way of a still picture.
bool HasExtension(const String& name, const char* pszExtension)
{
    const int nDot = name.ReverseFind('.');
    return nDot >= 0 && strcasecmp(name.c_str() + nDot + 1, pszExtension) == 0;
}
} // namespace

ILineVisual* CSceneLineVisualMaker::MakeVisual(CLineObject&, const TLineVisualRequest& request,
                                               D3DXVECTOR2* pTextureSize)
{
    auto* pLayer = new CLineVisualLayer();
    if (!pLayer)
        return nullptr;
    pLayer->LoadEffect("MovingGraphicElement.fx");
    CBaseEffect* pEffect = pLayer->GetEffect();
    if (pEffect)
    {
        pEffect->SetTextureHandle(pEffect->GetParameterByName("BWTexture"),
                                  m_Scene.m_pShadowTarget ? m_Scene.m_pShadowTarget->GetTexture() : nullptr);
        m_Scene.SetFrontLayerParameters(pEffect);
    }
    // A local copy, because LoadImage may replace it with the middle of the cropped content.
    D3DXVECTOR2 vCentre(request.m_fHCenter, request.m_fVCenter);
    bool bMade = false;
    // An avi is opened by its bare name, while bik files and pictures get the map folder in front.
    // The last argument is the loop flag turned round: 0 for a looping video, 1 otherwise.
    if (HasExtension(request.m_Name, "avi"))
        bMade = pLayer->LoadVideo(request.m_Name, request.m_bLoop ? 0 : 1) != 0;
    else if (HasExtension(request.m_Name, "bik"))
    {
        bMade = pLayer->LoadVideo(request.m_MapFolder + request.m_Name, request.m_bLoop ? 0 : 1) != 0;
        if (pEffect)
            pEffect->SetTechniqueByName("BinkTechnique");
    }
    else
        bMade = LoadImage(*pLayer, request, vCentre);
    CGraphicsLayer* pMain = m_Scene.GetMainLayer();
    // The layer is not yet in the scene's list here, so deleting it leaves no pointer behind.
    // After the Add below, the list holds it too.
    if (!bMade || !pMain)
    {
        delete pLayer;
        return nullptr;
    }
    pLayer->PlaceOnLayer(pMain, vCentre);
    m_Scene.m_Layers.Add(pLayer);
    D3DXVECTOR2 vUV(0.0f, 0.0f);
    D3DXVECTOR2 vRatio(1.0f, 1.0f);
    pLayer->ComputeTextureRatio(pMain, vCentre, &vUV, &vRatio);
    if (pEffect)
    {
        const float afRatio[2] = {vRatio.x, vRatio.y};
        const float afCentre[2] = {vUV.x, vUV.y};
        pEffect->SetFloat2(pEffect->GetParameterByName("UV_PaintScale"), afRatio);
        pEffect->SetFloat2(pEffect->GetParameterByName("UV_PaintCenter"), afCentre);
    }
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    // The caller's size is written only when the texture reports one; otherwise it keeps its
    // earlier value.
    if (pTextureSize && GetTextureHandleSize(pLayer->GetTexture(), &fWidth, &fHeight))
        *pTextureSize = D3DXVECTOR2(fWidth, fHeight);
    return pLayer;
}

bool CSceneLineVisualMaker::LoadImage(CLineVisualLayer& layer, const TLineVisualRequest& request,
                                      D3DXVECTOR2& vCentre)
{
    if (!layer.LoadTexture(request.m_MapFolder + request.m_Name))
        return false;
    // A centre of exactly (0, 0) means none was given. One non-zero coordinate is enough to keep
    // the whole picture and the requested centre.
    if (request.m_fHCenter != 0.0f || request.m_fVCenter != 0.0f)
        return true;
    CTextureHandle* pWhole = layer.GetTexture();
    CWGraphicsTexture* pCropped = nullptr;
    RECT box{};
    ComputeTextureContentRect(&box, pWhole ? pWhole->GetTexture() : nullptr, &pCropped);
    // With no cropped copy the whole picture stays, and so does the (0, 0) centre.
    if (!pCropped)
        return true;
    // The middle of the content box in the whole picture: left 100 and right 300 give x = 200. The
    // cropped content thus stays where it was in the full picture.
    vCentre = D3DXVECTOR2(static_cast<float>(box.left + box.right) * 0.5f,
                          static_cast<float>(box.top + box.bottom) * 0.5f);
    // The cropped copy is the program's own default-pool texture, which a device reset takes: the
    // handle then crops its file again rather than bringing back the whole picture.
    auto* pHandle =
        new CTextureHandle(request.m_MapFolder + request.m_Name, pCropped, CTextureHandle::kLoadCropped);
    layer.SetTexture(pHandle);
    // Gives back the reference that came with creating the handle; the layer goes on using it.
    pHandle->Release();
    return true;
}
