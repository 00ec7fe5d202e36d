/*
 * Keeps a group's lists of balls, springs, area elements and powder balls in step with its cached
 * counts and mass as members come and go. Adding a powder ball appends its parts; removing a
 * single ball also takes down the joints it ends and the springs and elements still attached to
 * it, in the group as well as in the physics. The ball list has filled spare slots behind its end,
 * so code that changes it must pad it again.
 */
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PhysicsConstants.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"

#include <cfloat>

namespace
{
constexpr int kBallListPadding = 8;

bool IsSpringEnd(const CBallSpring* pSpring, const CBasicBall* pBall)
{
    return pSpring && (pSpring->m_pBall0 == pBall || pSpring->m_pBall1 == pBall);
}

// The mark is a single bit with no count of the joints behind it, so clearing it for one joint
// also clears it for others that share the ball.
void SetSpringEndMarkers(const CBallSpring* pSpring, bool bSet)
{
    if (!pSpring)
        return;
    for (CBasicBall* pEnd : {pSpring->m_pBall0, pSpring->m_pBall1})
    {
        if (!pEnd)
            continue;
        if (bSet)
            pEnd->m_dwBallFlags |= kBallFlagAttachment;
        else
            pEnd->m_dwBallFlags &= ~kBallFlagAttachment;
    }
}

std::uint32_t PaletteColor(const CGameScene* pScene, int nIndex)
{
    if (!pScene)
        return 0;
    return pScene->m_Palette[nIndex >= 0 && nIndex < kColorTableSize ? nIndex : 0];
}
} // namespace

void CPowderGroup::InitFromPowderBall(CPowderBall* pPowder)
{
    // Reset has to come first because adding only appends to the lists and to the mass.
    Reset();
    AddPowderBall(pPowder);
    if (pPowder)
        m_nJellyType = pPowder->m_nJellyType;
    CountPowderKinds();
}

// The powder ball must not be in the group already, or its balls and mass would count twice. The
// kinds are not recounted here; that is left to CountPowderKinds.
void CPowderGroup::AddPowderBall(CPowderBall* pPowder)
{
    if (!pPowder)
        return;
    pPowder->m_pGroup = this;
    const int nBalls = m_Balls.GetSize();
    m_Balls.Resize(nBalls + pPowder->m_Balls.GetSize() + kBallListPadding);
    m_Balls.Resize(nBalls);
    for (CBallAreaElement* pElement : pPowder->m_Elements)
        m_Elements.Add(pElement);
    for (CBallSpring* pSpring : pPowder->m_Springs)
        m_Springs.Add(pSpring);
    for (CBasicBall* pBall : pPowder->m_Balls)
        m_Balls.Add(pBall);
    PadBallList();
    m_dwNumBalls = static_cast<std::uint32_t>(m_Balls.GetSize());
    m_dwNumSprings = static_cast<std::uint32_t>(m_Springs.GetSize());
    m_dwNumElements = static_cast<std::uint32_t>(m_Elements.GetSize());
    m_Powders.Add(pPowder);
    for (const CBasicBall* pBall : pPowder->m_Balls)
        m_fMass += pBall->m_fMass;
    m_dwNumPowders = static_cast<std::uint32_t>(m_Powders.GetSize());
}

// Fills the slots just past the end with a pointer while the count stays the same, which relies on
// a shrinking Resize keeping its storage. With 5 balls, slots 5 to 12 repeat ball 4 and the size
// returns to 5. An empty list uses the start of the physics ball pool, or null without a scene.
void CPowderGroup::PadBallList()
{
    const int nCount = m_Balls.GetSize();
    CBasicBall* pFill = nullptr;
    if (nCount > 0)
        pFill = m_Balls[nCount - 1];
    else if (gGlobalPointerToScene && gGlobalPointerToScene->m_pPhysics)
        pFill = gGlobalPointerToScene->m_pPhysics->m_BallPool.GetData();
    m_Balls.Resize(nCount + kBallListPadding);
    for (int i = nCount; i < nCount + kBallListPadding; ++i)
        m_Balls[i] = pFill;
    m_Balls.Resize(nCount);
}

void CPowderGroup::RemoveBall(int nIndex)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || !pScene->m_pPhysics || nIndex < 0 || nIndex >= m_Balls.GetSize())
        return;
    CBasicBall* pBall = m_Balls[nIndex];
    // A bound ball leaves its binding first, so its powder ball's count of bound balls stays right.
    if (pBall->IsStuck())
        pBall->Unstick(pScene->m_PhysicsHost);
    // The last ball moves into this slot, so the order changes; the padding is redone because it
    // may still point at the removed ball.
    m_Balls.RemoveAtSwap(nIndex);
    m_dwNumBalls = static_cast<std::uint32_t>(m_Balls.GetSize());
    PadBallList();
    if (CPowderBall* pPowder = pBall->m_pPowder)
        pPowder->RemoveBallAt(pPowder->m_Balls.Find(pBall));
    // Joints go before the remaining links: dissolving reads the ends of both joint springs, which
    // must not have been handed back to the physics yet.
    DissolveJointsOf(pBall);
    RemoveLinksOf(pBall);
    m_dwNumSprings = static_cast<std::uint32_t>(m_Springs.GetSize());
    m_dwNumElements = static_cast<std::uint32_t>(m_Elements.GetSize());
    m_fMass -= pBall->m_fMass;
    pScene->RemoveBasicBall(pBall);
}

void CPowderGroup::DissolveJointsOf(const CBasicBall* pBall)
{
    bool bDissolved = false;
    for (int i = 0; i < m_Attachments.GetSize();)
    {
        const CPowderAttachment joint = m_Attachments[i];
        if (!IsSpringEnd(joint.m_pSpring0, pBall) && !IsSpringEnd(joint.m_pSpring1, pBall))
        {
            ++i;
            continue;
        }
        // The ends are read from the springs, so the marks must be cleared before the springs are
        // removed.
        SetSpringEndMarkers(joint.m_pSpring0, false);
        SetSpringEndMarkers(joint.m_pSpring1, false);
        RemoveJointSpring(joint.m_pSpring0);
        if (joint.m_pSpring1)
        {
            RemoveJointSpring(joint.m_pSpring1);
            RemoveJointElement(joint.m_pElement0);
            RemoveJointElement(joint.m_pElement1);
        }
        // The last joint drops into slot i, so i stays and that joint is tested next.
        m_Attachments.RemoveAtSwap(i);
        bDissolved = true;
    }
    // A ball can end springs of several joints: it stays marked while any joint is left.
    if (bDissolved)
    {
        for (const CPowderAttachment& joint : m_Attachments)
        {
            SetSpringEndMarkers(joint.m_pSpring0, true);
            SetSpringEndMarkers(joint.m_pSpring1, true);
        }
    }
}

void CPowderGroup::RemoveJointSpring(CBallSpring* pSpring)
{
    if (!pSpring)
        return;
    m_AttachSprings.Remove(pSpring);
    m_Springs.Remove(pSpring);
    gGlobalPointerToScene->m_pPhysics->RemoveSpring(pSpring);
}

void CPowderGroup::RemoveJointElement(CBallAreaElement* pElement)
{
    if (!pElement)
        return;
    m_Elements.Remove(pElement);
    m_AttachElements.Remove(pElement);
    gGlobalPointerToScene->m_pPhysics->RemoveAreaElement(pElement);
}

void CPowderGroup::RemoveLinksOf(CBasicBall* pBall)
{
    CPowderPhysics& physics = *gGlobalPointerToScene->m_pPhysics;
    // Each pass takes the first spring, and the loop ends only because the physics also removes it
    // from the ball's own list.
    while (!pBall->m_Springs.IsEmpty())
    {
        CBallSpring* pSpring = pBall->m_Springs[0];
        m_Springs.Remove(pSpring);
        m_AttachSprings.Remove(pSpring);
        physics.RemoveSpring(pSpring);
    }
    while (!pBall->m_Elements.IsEmpty())
    {
        CBallAreaElement* pElement = pBall->m_Elements[0];
        m_Elements.Remove(pElement);
        m_AttachElements.Remove(pElement);
        physics.RemoveAreaElement(pElement);
    }
}

void CPowderGroup::CountPowderKinds()
{
    m_dwNumNormalPowders = 0;
    m_dwNumSpecialPowders = 0;
    for (const CPowderBall* pPowder : m_Powders)
    {
        if (IsSpecialJellyType(pPowder->m_nJellyType))
            ++m_dwNumSpecialPowders;
        else
            ++m_dwNumNormalPowders;
    }
}

void CPowderGroup::AdoptPowders()
{
    if (m_fHighlight < 1.0f)
        m_fHighlight = 1.0f;
    // A group that has been launched or has acted keeps the history of its pieces.
    if (m_nState == GROUP_STATE_AFTER_ACTION || m_bActed || m_afLaunchTime[0] != -FLT_MAX)
        return;
    for (CPowderBall* pPowder : m_Powders)
        pPowder->m_pHomeGroup = this;
}

void CPowderGroup::SetColorIndex(int nIndex)
{
    for (CPowderBall* pPowder : m_Powders)
        pPowder->SetColorIndex(nIndex);
}

void CPowderGroup::SetOverrideColor(bool bOn)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (bOn)
        m_dwFlags |= GROUP_FLAG_OVERRIDE_COLOR;
    else
        m_dwFlags &= ~GROUP_FLAG_OVERRIDE_COLOR;
    // Switching off looks the colour up again through m_nColorID, so the override must leave that
    // index alone.
    for (CPowderBall* pPowder : m_Powders)
        pPowder->SetColor(PaletteColor(pScene, bOn ? kSpecialColorIndex : pPowder->m_nColorID));
}
