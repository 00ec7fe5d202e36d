// Capturing live bodies into load-info records (the editor's way to make a round from the scene).

#include "powder/Round/LoadInfo.h"

#include "powder/Bodies/PaletteColor.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/FaceType.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Physics/BallAreaElement.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"

namespace
{
int RoundIndexOf(const CBasicBall* pBall)
{
    return pBall ? pBall->m_nRoundIndex : -1;
}

int RoundIndexOf(const CPowderBall* pPowder)
{
    return pPowder ? pPowder->m_nRoundIndex : -1;
}

// The rest length the spring was made with, not the one it has now (which is all a spring outside
// the scene's world has).
float InitRestLengthOf(const CBallSpring& spring)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    return pScene && pScene->m_pPhysics ? pScene->m_pPhysics->GetInitRestLength(spring)
                                        : spring.m_fRestLength;
}

SpringLoadInfo CaptureSpring(const CBallSpring* pSpring)
{
    SpringLoadInfo info;
    if (!pSpring)
        return info;
    info.Ball0 = RoundIndexOf(pSpring->m_pBall0);
    info.Ball1 = RoundIndexOf(pSpring->m_pBall1);
    info.RestLen = InitRestLengthOf(*pSpring);
    info.SpringK = pSpring->m_fK;
    info.SpringD = pSpring->m_fD;
    return info;
}

ElementLoadInfo CaptureElement(const CBallAreaElement* pElement)
{
    ElementLoadInfo info;
    if (!pElement)
        return info;
    info.Ball0 = RoundIndexOf(pElement->m_pBall0);
    info.Ball1 = RoundIndexOf(pElement->m_pBall1);
    info.Ball2 = RoundIndexOf(pElement->m_pBall2);
    info.RestArea = pElement->m_fRestArea;
    info.AreaK = pElement->m_fK;
    info.AreaD = pElement->m_fD;
    return info;
}

// The line's position in the scene's line list; kNoStickyLine when it is not listed.
std::uint32_t StickyLinePosition(const CLineObject* pLine)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    const int nPosition = pScene && pLine ? pScene->m_LineObjects.Find(const_cast<CLineObject*>(pLine)) : -1;
    return nPosition >= 0 ? static_cast<std::uint32_t>(nPosition) : kNoStickyLine;
}

// The group's position in the scene's active list, which is the number a capture gives it.
int GroupNumberOf(const CPowderGroup* pGroup)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    return pScene && pGroup ? pScene->m_Groups.Find(const_cast<CPowderGroup*>(pGroup)) : -1;
}
} // namespace

void AttachmentLoadInfo::Capture(const CPowderAttachment& attachment)
{
    Powder0 = RoundIndexOf(attachment.m_pPowder0);
    Powder1 = RoundIndexOf(attachment.m_pPowder1);
    Springs[0] = CaptureSpring(attachment.m_pSpring0);
    Springs[1] = CaptureSpring(attachment.m_pSpring1);
    Elements[0] = CaptureElement(attachment.m_pElement0);
    Elements[1] = CaptureElement(attachment.m_pElement1);
}

void PropLoadInfo::Capture(const CPowderGroup& group, int nPropIndex)
{
    const CJellyFace& face = *group.m_pFace;
    const TFacePropPlacement& prop = face.m_Props[nPropIndex];
    ID = face.m_pType ? face.m_pType->FindProp(prop.pKind) : -1;
    Flags = 0;
    Center_X = prop.vCenter.x;
    Center_Y = prop.vCenter.y;
    DirectionX_X = prop.vAxis.x * prop.fSize;
    DirectionX_Y = prop.vAxis.y * prop.fSize;
}

void PowderLoadInfo::Capture(const CPowderBall& powder)
{
    m_nIndex = powder.m_nRoundIndex;
    // The ball list is what the body holds; its count field can lag behind a removal.
    m_nBallCount = powder.m_Balls.GetSize();
    // A bomb wears a shade drawn at random from its palette colour at every spawn: the file keeps the
    // colour it asked for, so saving an unchanged round writes what it read.
    m_dwColor = powder.m_nJellyType == JELLY_BOMB ? PaletteColorOf(powder.m_nColorID) : powder.m_dwColor;
    m_nColorID = powder.m_nColorID;
    m_nJellyType = powder.m_nJellyType;
    m_nGroup = GroupNumberOf(powder.m_pGroup);
    m_Radii.Resize(m_nBallCount);
    m_Positions.Resize(m_nBallCount);
    m_StickyLines.Resize(m_nBallCount);
    m_StickySegments.Resize(m_nBallCount);
    m_StickyParams.Resize(m_nBallCount);
    m_StickyK.Resize(m_nBallCount);
    for (int i = 0; i < m_nBallCount; ++i)
    {
        const CBasicBall& ball = *powder.m_Balls[i];
        m_Positions[i] = ball.m_vPos;
        m_Radii[i] = ball.m_fRadius;
        // A free ball's other sticky entries mean nothing; they are kept defined all the same.
        m_StickyLines[i] = ball.IsStuck() ? StickyLinePosition(ball.m_pStickyLine) : kNoStickyLine;
        m_StickySegments[i] = ball.IsStuck() ? ball.m_dwStickyIndex : 0;
        m_StickyParams[i] = ball.IsStuck() ? ball.m_fStickyParam : 0.0f;
        m_StickyK[i] = ball.IsStuck() ? ball.m_fStickyK : 0.0f;
    }
    m_Springs.Resize(0);
    for (const CBallSpring* pSpring : powder.m_Springs)
        m_Springs.Add(CaptureSpring(pSpring));
    m_Elements.Resize(0);
    for (const CBallAreaElement* pElement : powder.m_Elements)
        m_Elements.Add(CaptureElement(pElement));
}

void GroupLoadInfo::Capture(const CPowderGroup& group)
{
    m_nIndex = GroupNumberOf(&group);
    m_nJellyType = group.HasOverrideColor() ? JELLY_OVERRIDE_COLOR : group.m_nJellyType;
    m_Members.Resize(0);
    for (const CPowderBall* pPowder : group.m_Powders)
        m_Members.Add(static_cast<std::uint32_t>(RoundIndexOf(pPowder)));
    m_Attachments.Resize(0);
    for (const CPowderAttachment& attachment : group.m_Attachments)
    {
        AttachmentLoadInfo info;
        info.Capture(attachment);
        m_Attachments.Add(info);
    }
    const CJellyFace* pFace = group.m_pFace;
    if (!pFace)
        return;
    m_fFaceCenterX = pFace->m_vCenter.x;
    m_fFaceCenterY = pFace->m_vCenter.y;
    m_fFaceDirectionX = pFace->m_vDirection.x * pFace->m_fSize;
    m_fFaceDirectionY = pFace->m_vDirection.y * pFace->m_fSize;
    m_Props.Resize(0);
    for (int i = 0; i < pFace->m_Props.GetSize(); ++i)
    {
        PropLoadInfo prop;
        prop.Capture(group, i);
        m_Props.Add(prop);
    }
}
