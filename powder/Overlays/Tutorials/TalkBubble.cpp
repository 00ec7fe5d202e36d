#include "powder/Overlays/Tutorials/TalkBubble.h"

#include "coreengine/XML/XMLWriter.h"
#include "powder/NotBuiltYet.h"
#include "powder/Overlays/Tutorials/TextObjectRelease.h"
#include "powder/Overlays/Tutorials/TutorialAttributes.h"
#include "powder/Scene/GameScene.h"

namespace
{

// The body must stay where the camera can show it: an offset that would put it past an edge of the
// play area is cut back to that edge.
float OffsetInside(float fPos, float fOffset, float fLow, float fHigh)
{
    if (fPos + fOffset > fHigh)
        fOffset = fHigh - fPos;
    if (fPos + fOffset < fLow)
        fOffset = fLow - fPos;
    return fOffset;
}

void KeepBodyInsidePlayArea(const D3DXVECTOR2& vPos, D3DXVECTOR2& vFaceOffset)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    vFaceOffset.x = OffsetInside(vPos.x, vFaceOffset.x, pScene->m_fLeft, pScene->m_fRight);
    vFaceOffset.y = OffsetInside(vPos.y, vFaceOffset.y, pScene->m_fBottom, pScene->m_fTop);
}

} // namespace

CTalkBubble::CTalkBubble()
{
    m_nKind = kTutorialTalkBubble;
    m_Text = "Blah Blah Blah ...\nBlaBlah? Blurghhrrrr!";
    m_fScale = 1.0f;
}

CTalkBubble::~CTalkBubble()
{
    ReleaseTextObject(m_pBody);
    ReleaseTextObject(m_pTip);
    ReleaseTextObject(m_pMouseIcon);
}

bool CTalkBubble::ReadAttributes(const TXMLAttribute* pAttributes, int nCount, std::string& error)
{
    if (!CTutorialElement::ReadAttributes(pAttributes, nCount, error))
        return false;
    CTutorialAttributes in(pAttributes, nCount, error);
    m_vFaceOffset = D3DXVECTOR2(in.Float("FaceOffsetX", 0.0f), in.Float("FaceOffsetY", 0.0f));
    KeepBodyInsidePlayArea(m_vPos, m_vFaceOffset);
    m_vTipOffset = D3DXVECTOR2(in.Float("FaceOffsetTipX", 0.0f), in.Float("FaceOffsetTipY", 0.0f));
    m_vTipDir = D3DXVECTOR2(in.Float("BubbleTipDirX", 0.0f), in.Float("BubbleTipDirY", 0.0f));
    return in.Ok();
}

int CTalkBubble::WriteAttributes(CXMLWriter& writer) const
{
    int bOk = writer.AddAttribute("TalkBubble", "1");
    bOk &= WriteBubble(writer);
    return bOk;
}

int CTalkBubble::WriteBubble(CXMLWriter& writer) const
{
    int bOk = WriteTextAndPlacement(writer);
    bOk &= WriteFloatAttribute(writer, "FaceOffsetX", m_vFaceOffset.x);
    bOk &= WriteFloatAttribute(writer, "FaceOffsetY", m_vFaceOffset.y);
    bOk &= WriteFloatAttribute(writer, "FaceOffsetTipX", m_vTipOffset.x);
    bOk &= WriteFloatAttribute(writer, "FaceOffsetTipY", m_vTipOffset.y);
    bOk &= WriteFloatAttribute(writer, "BubbleTipDirX", m_vTipDir.x);
    bOk &= WriteFloatAttribute(writer, "BubbleTipDirY", m_vTipDir.y);
    return bOk;
}

void CTalkBubble::Render(float)
{
    NOT_BUILT_YET("CTalkBubble::Render");
}

void CTalkBubble::Update()
{
    NOT_BUILT_YET("CTalkBubble::Update");
}

void CTalkBubble::Reset()
{
    NOT_BUILT_YET("CTalkBubble::Reset");
}
