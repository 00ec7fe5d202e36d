/*
 * Draws a list of faces in two passes. Eyes and mouths are gathered into one batch and drawn under
 * a shared set of blend states, then the clip-ons go into a second batch, so they land on top of
 * the features. Both passes skip a face by the same IsDrawn test, and Render is the case of a list
 * of one. The returned number adds up what the two batches report.
 */
#include "powder/Effects/JellyFace.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/FaceFeatureBatch.h"
#include "powder/Effects/FacePropBatch.h"

namespace
{
// Pupils of a special-coloured body look about less far.
constexpr float kNarrowLookX = 0.8f;
constexpr float kNarrowLookY = 0.6f;

CWGraphicsDevice* FaceDevice()
{
    CGraphicsDevice* pGraphics = GetGraphicsDevice();
    return pGraphics ? pGraphics->GetDeviceWrapper() : nullptr;
}

// Blends the face onto the body's colour where the target already has alpha; the target's alpha stays.
void SetFaceStates(CWGraphicsDevice& device)
{
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetRenderState(D3DRS_ZENABLE, TRUE);
    // Depth is tested but not written, so nearer things hide a face while the face itself blocks
    // no later draw.
    device.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The source is weighted by the target's alpha, not by its own: a source colour of 0.8 with
    // alpha 1 over target alpha 0.5 gives 0.4.
    device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
    device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device.SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    // Zero times the source plus one times the target keeps the alpha, so overlapping features are
    // weighted by the same body alpha.
    device.SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
    device.SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
    device.SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
    device.SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
}
} // namespace

void CJellyFace::Render()
{
    CJellyFace* pFace = this;
    RenderAll(&pFace, 1);
}

bool CJellyFace::IsDrawn() const
{
    // One bad fit check is enough to hide the face. The group test also covers AddFeaturesTo,
    // which dereferences m_pGroup unchecked.
    return m_nBadChecks == 0 && m_pGroup && (m_pEyes || m_pMouth || !m_Props.IsEmpty());
}

int CJellyFace::RenderAll(CJellyFace* const* ppFaces, int nCount, EFaceFeatureDraw how)
{
    CWGraphicsDevice* pDevice = FaceDevice();
    if (!pDevice)
        return 0;
    static CFaceFeatureBatch features;
    bool bAny = false;
    for (int i = 0; i < nCount; ++i)
    {
        if (!ppFaces[i] || !ppFaces[i]->IsDrawn())
            continue;
        bAny = true;
        ppFaces[i]->AddFeaturesTo(features);
    }
    // Leaving here keeps the device's states untouched when no face is drawn.
    if (!bAny)
        return 0;
    SetFaceStates(*pDevice);
    int nDraws = how == EFaceFeatureDraw::Batched ? features.Draw(*pDevice) : features.DrawOneByOne();
    pDevice->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    // The props of all faces after all eyes and mouths: props sharing a picture go in one draw.
    static CFacePropBatch props;
    CBaseEffect* pPropEffect = nullptr;
    for (int i = 0; i < nCount; ++i)
    {
        if (!ppFaces[i] || !ppFaces[i]->IsDrawn())
            continue;
        for (TFacePropPlacement& prop : ppFaces[i]->m_Props)
        {
            if (!prop.pClipOn)
                continue;
            // The first effect found is the one given the values below; a clip-on without an
            // effect leaves the search open for the next.
            if (!pPropEffect)
                pPropEffect = prop.pClipOn->GetEffect();
            props.Add(*prop.pClipOn);
        }
    }
    if (pPropEffect)
    {
        pPropEffect->SetTechnique(pPropEffect->GetTechnique(0));
        const D3DXVECTOR4 vScale(1.0f, 1.0f, 1.0f, 1.0f);
        pPropEffect->SetVector(pPropEffect->GetParameterByName("vClipScale"), &vScale);
        pPropEffect->SetFloat(pPropEffect->GetParameterByName("fAmount"), 1.0f);
    }
    nDraws += props.Draw(*pDevice);
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    pDevice->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    return nDraws;
}

void CJellyFace::AddFeaturesTo(CFaceFeatureBatch& batch) const
{
    if (m_pEyes)
    {
        // Projects the look direction onto the eyes' own axes, so the pupils follow it on a tilted
        // face: with axes (0, 1) and (-1, 0), looking along (1, 0) gives (0, -1).
        D3DXVECTOR2 e(m_vLookDirection.x * m_pEyes->m_vAxisX.x + m_vLookDirection.y * m_pEyes->m_vAxisX.y,
                      m_vLookDirection.x * m_pEyes->m_vAxisY.x + m_vLookDirection.y * m_pEyes->m_vAxisY.y);
        const bool bNarrow = m_pGroup->HasOverrideColor();
        if (bNarrow)
            e = D3DXVECTOR2(e.x * kNarrowLookX, e.y * kNarrowLookY);
        // Without a game manager the eyes are still added, with a null pupil texture.
        CTextureHandle* pPupils = nullptr;
        if (gGlobalGameManager)
            pPupils =
                bNarrow ? gGlobalGameManager->m_pPupilsNarrowTexture : gGlobalGameManager->m_pPupilsTexture;
        batch.AddEyes(*m_pEyes, e, pPupils);
    }
    if (m_pMouth)
        batch.AddMouth(*m_pMouth);
}
