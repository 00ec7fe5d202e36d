#include "powder/GUI/GUILayer.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/Render/RenderVertex.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "powder/GUI/GUILayerServices.h"
#include "powder/GUI/MaskCoverage.h"

#include <algorithm>
#include <atomic>

namespace
{
constexpr DWORD kLayerTextFlags = 0x1100;
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;
constexpr float kGreyThreshold = 1e-6f;
constexpr float kUndimmed = 0.999999f;
constexpr float kNoMask = 1.0f;
// The pixel stage takes a mask quad narrower than this as no mask.
constexpr float kTinyMaskSize = 1e-6f;
std::atomic<bool> gNoTextObjectLogged{false};

// A quad wholly beyond one edge of the screen (a card parked to the side) puts no pixel on it: the
// layer's corners are already in screen units.
bool LiesOffScreen(const CTextObject& object)
{
    const TRenderVertex* pVertices = object.GetVertices();
    const unsigned count = object.GetVertexCount();
    if (!pVertices || count == 0)
        return false;
    bool bLeft = true;
    bool bRight = true;
    bool bBelow = true;
    bool bAbove = true;
    for (unsigned i = 0; i < count; ++i)
    {
        bLeft = bLeft && pVertices[i].x < -1.0f;
        bRight = bRight && pVertices[i].x > 1.0f;
        bBelow = bBelow && pVertices[i].y < -1.0f;
        bAbove = bAbove && pVertices[i].y > 1.0f;
    }
    return bLeft || bRight || bBelow || bAbove;
}
} // namespace

void CGUILayer::CreateRenderObject()
{
    if (m_pRenderObject)
        return;
    m_pRenderObject = new CTextObject();
    if (!m_pRenderObject)
    {
        if (!gNoTextObjectLogged.exchange(true))
            DebugLogAt("CGUILayer::CreateRenderObject", "GUI\\GUILayer.cpp", __LINE__,
                       "no text object is left for an interface layer");
        return;
    }
    gNoTextObjectLogged.store(false);
    AttachContent();
    m_pRenderObject->SetColor(m_dwColor);
}

void CGUILayer::UseGUIEffect()
{
    if (CBaseEffect* pEffect = GetGUIEffect())
        m_pRenderObject->SetEffect(pEffect);
    else
        m_pRenderObject->SetEffectByName("DivXVideo.fx");
}

void CGUILayer::AttachContent()
{
    CTextObject& object = *m_pRenderObject;
    if (m_pVideo)
    {
        object.SetTexture(nullptr);
        object.SetVideo(m_pVideo);
        object.SetupFullScreenQuad();
    }
    else if (m_pTexture)
    {
        object.SetImage(m_pTexture);
        object.SetupFullScreenQuad();
        UseGUIEffect();
    }
    else if (!m_Text.IsEmpty())
    {
        object.SetFontWithSharedTarget(0, 0, m_nFont);
        object.SetupFullScreenQuad();
        object.SetText(m_Text);
        object.SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f), nullptr);
        object.SetColor(kOpaqueWhite);
        object.SetFlags(kLayerTextFlags);
        UseGUIEffect();
    }
    else
        object.SetTexture(nullptr);
    LookUpEffectHandles();
}

void CGUILayer::LookUpEffectHandles()
{
    CBaseEffect* pEffect = m_pRenderObject ? m_pRenderObject->GetEffect() : nullptr;
    m_MaskedTechniques = m_UnmaskedTechniques = TTechniques{};
    if (!pEffect)
    {
        m_hMaskTexture = m_hMaskBase = m_hMaskCorner = m_hMaskSize = m_hTLMatrix = nullptr;
        return;
    }
    const bool otherCodec = m_pVideo && m_pVideo->GetTypeCode() == 0;
    const auto lookUp = [pEffect](const char* pszName) { return pEffect->GetTechniqueByName(pszName); };
    m_MaskedTechniques.hVideo = lookUp(otherCodec ? "TLBinkNoAlphaTechnique" : "TLZVDNoAlphaTechnique");
    m_MaskedTechniques.hVideoAlpha = lookUp(otherCodec ? "TLBinkAlphaTechnique" : "TLZVDAlphaTechnique");
    m_MaskedTechniques.hTexture = lookUp("TLTexture");
    m_MaskedTechniques.hGreyOut = lookUp("TLTexture_GreyOut");
    m_UnmaskedTechniques.hVideo =
        lookUp(otherCodec ? "TLBinkNoAlphaUnmaskedTechnique" : "TLZVDNoAlphaUnmaskedTechnique");
    m_UnmaskedTechniques.hVideoAlpha =
        lookUp(otherCodec ? "TLBinkAlphaUnmaskedTechnique" : "TLZVDAlphaUnmaskedTechnique");
    m_UnmaskedTechniques.hTexture = lookUp(kGUIPlainPictureTechnique);
    m_UnmaskedTechniques.hGreyOut = lookUp("TLTexture_GreyOutUnmasked");
    // An effect without the unmasked techniques draws everything with the masked ones (no mask
    // draws the same there).
    for (auto member :
         {&TTechniques::hVideo, &TTechniques::hVideoAlpha, &TTechniques::hTexture, &TTechniques::hGreyOut})
        if (!(m_UnmaskedTechniques.*member))
            m_UnmaskedTechniques.*member = m_MaskedTechniques.*member;
    m_hMaskTexture = pEffect->GetParameterByName("MaskTexture");
    m_hMaskBase = pEffect->GetParameterByName("MaskBase");
    m_hMaskCorner = pEffect->GetParameterByName("MaskCorner");
    m_hMaskSize = pEffect->GetParameterByName("MaskSize");
    m_hTLMatrix = pEffect->GetParameterByName("TLMatrix");
    // A text draws the target's picture with the effect's first technique.
    if (!m_pVideo && !m_pTexture)
        m_pRenderObject->SetOwnTechnique(pEffect->GetTechnique(0));
}

bool CGUILayer::HasMaskQuad() const
{
    return m_pMaskTexture && m_pMaskLayer && m_pMaskLayer->m_pRenderObject;
}

CGUILayer::EMaskReach CGUILayer::MaskReachOverQuad()
{
    if (!HasMaskQuad())
        return EMaskReach::None;
    CWGraphicsTexture* pTexture = m_pMaskTexture->GetTexture();
    if (!m_pMaskCoverage || m_pMaskCoverage->GetTexture() != pTexture)
        m_pMaskCoverage = SharedMaskCoverage(pTexture);
    const TRenderVertex* pVertices = m_pRenderObject->GetVertices();
    const unsigned count = m_pRenderObject->GetVertexCount();
    const CTextObject* pMaskObject = m_pMaskLayer->m_pRenderObject;
    const D3DXVECTOR3 first = pMaskObject->GetCorner(0);
    const D3DXVECTOR3 third = pMaskObject->GetCorner(2);
    const float fWidth = third.x - first.x;
    const float fHeight = -(third.y - first.y);
    if (!pVertices || count == 0 || std::abs(fWidth) < kTinyMaskSize || std::abs(fHeight) < kTinyMaskSize)
        return EMaskReach::Some;
    // The quad's bounds in the mask's texture coordinates, as the pixel stage works them out.
    float afMin[2] = {pVertices[0].x, pVertices[0].y};
    float afMax[2] = {pVertices[0].x, pVertices[0].y};
    for (unsigned i = 1; i < count; ++i)
    {
        afMin[0] = std::min(afMin[0], pVertices[i].x);
        afMin[1] = std::min(afMin[1], pVertices[i].y);
        afMax[0] = std::max(afMax[0], pVertices[i].x);
        afMax[1] = std::max(afMax[1], pVertices[i].y);
    }
    const CMaskCoverage::TBox box{(afMin[0] - first.x) / fWidth, 1.0f + (afMin[1] - first.y) / fHeight,
                                  (afMax[0] - first.x) / fWidth, 1.0f + (afMax[1] - first.y) / fHeight};
    // The opacity is the corner plus the mask's alpha, held between 0 and 1.
    const float fCorner = m_fMaskCorner == kGUIMaskCornerUnset ? 0.0f : m_fMaskCorner;
    if (fCorner >= 0.0f && m_pMaskCoverage->IsOpaqueOver(box))
        return EMaskReach::None;
    if (fCorner <= 0.0f && m_pMaskCoverage->IsClearOver(box))
        return EMaskReach::Everything;
    return EMaskReach::Some;
}

bool CGUILayer::BlendsByItsAlpha() const
{
    const int nBlendMode = m_pRenderObject->m_nBlendMode;
    return (nBlendMode == 0 || nBlendMode == 1) && (m_pTexture || (m_pVideo && m_pVideo->HasAlpha()));
}

D3DXHANDLE CGUILayer::ChooseTechnique(bool bMasked) const
{
    const TTechniques& techniques = bMasked ? m_MaskedTechniques : m_UnmaskedTechniques;
    if (m_pVideo)
        return m_pVideo->HasAlpha() ? techniques.hVideoAlpha : techniques.hVideo;
    if (m_pTexture)
        return m_fGrey > kGreyThreshold ? techniques.hGreyOut : techniques.hTexture;
    return m_pRenderObject->GetOwnTechnique();
}

void CGUILayer::SetDrawingParameters(float f, EMaskReach eMask)
{
    CBaseEffect* pEffect = m_pRenderObject->GetEffect();
    // Every technique multiplies only the alpha it writes by the mask's opacity, and the colour's
    // fourth part reaches only that alpha: where the mask lets nothing through, a zero there writes
    // the masked draw's pixels without the mask texture being read (a clip drawn unblended still
    // shows, with the alpha the mask leaves).
    const float fMaskOpacity = eMask == EMaskReach::Everything ? 0.0f : 1.0f;
    m_pRenderObject->m_vScaleColor = D3DXVECTOR4(f, f, f, fMaskOpacity);
    const bool bMasked = eMask == EMaskReach::Some;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    pEffect->SetMatrix(m_hTLMatrix, &identity);
    if (bMasked)
    {
        const CTextObject* pMaskObject = m_pMaskLayer->m_pRenderObject;
        // The mask quad's first corner (bottom left) and its width with its negated height.
        const D3DXVECTOR3 first = pMaskObject->GetCorner(0);
        const D3DXVECTOR3 third = pMaskObject->GetCorner(2);
        const float base[2] = {first.x, first.y};
        const float size[2] = {third.x - first.x, -(third.y - first.y)};
        pEffect->SetTextureHandle(m_hMaskTexture, m_pMaskTexture);
        pEffect->SetFloat(m_hMaskCorner, m_fMaskCorner == kGUIMaskCornerUnset ? 0.0f : m_fMaskCorner);
        pEffect->SetFloat2(m_hMaskBase, base);
        pEffect->SetFloat2(m_hMaskSize, size);
    }
    else
    {
        pEffect->SetTextureHandle(m_hMaskTexture, nullptr);
        pEffect->SetFloat(m_hMaskCorner, kNoMask);
    }
}

void CGUILayer::Render(float f)
{
    if (!m_bVisible || m_bDisabled || (m_bGamepadOnly && !IsGUIPadInUse()) || !m_pRenderObject ||
        (GetDrawColor() >> 24) == 0)
        return;
    // A layer without content, or wholly off the screen, draws nothing visible itself; its children
    // are drawn all the same.
    bool empty = (!m_pVideo && !m_pTexture && m_Text.IsEmpty()) || LiesOffScreen(*m_pRenderObject);
    // A picture blended by its alpha where its mask lets nothing through leaves the screen as it was.
    const EMaskReach eMask = empty ? EMaskReach::None : MaskReachOverQuad();
    empty = empty || (eMask == EMaskReach::Everything && BlendsByItsAlpha());
    CBaseEffect* pEffect = m_pRenderObject->GetEffect();
    if (!empty)
    {
        if (pEffect)
        {
            m_pRenderObject->SetOwnTechnique(ChooseTechnique(eMask == EMaskReach::Some));
            SetDrawingParameters(f, eMask);
        }
        m_pRenderObject->Draw();
        // The effect is shared: other pictures drawn with it expect no mask and their own alpha.
        if (pEffect && m_pMaskTexture)
        {
            pEffect->SetTextureHandle(m_hMaskTexture, nullptr);
            pEffect->SetFloat(m_hMaskCorner, kNoMask);
        }
        if (pEffect && eMask == EMaskReach::Everything)
        {
            m_pRenderObject->m_vScaleColor.w = 1.0f;
            pEffect->SetVector(pEffect->GetParameterByName("ScaleColor"), &m_pRenderObject->m_vScaleColor);
        }
    }
    // A dimmed layer is drawn alone: its children only at full strength.
    if (f < kUndimmed)
        return;
    for (int i = 0; i < m_Children.GetSize(); ++i)
        m_Children[i]->Render(1.0f);
}

void CGUILayer::FlushVertices()
{
    if (m_pRenderObject)
        m_pRenderObject->UploadChangedVertices();
    for (CGUILayer* pChild : m_Children)
        pChild->FlushVertices();
}
