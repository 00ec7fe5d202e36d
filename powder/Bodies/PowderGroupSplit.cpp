/*
 * Moves chosen powder balls of a group into a new group from the scene's pool. SplitOff filters
 * the request, fills the piece with the members and their joints, then strips from the source
 * whatever the piece now lists. That order matters, because the source's balls, springs and
 * elements are cleaned by comparison with the piece's lists. Both groups end with their kinds,
 * centre, velocity and radius worked out again.
 */
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameScene.h"

#include <unordered_set>

namespace
{
// The listed powder balls that belong to the group, each once, in list order.
DynArray<CPowderBall*> MembersAmong(const CPowderGroup& group, const DynArray<CPowderBall*>& powders)
{
    DynArray<CPowderBall*> members;
    for (CPowderBall* pPowder : powders)
    {
        // Membership must hold from both sides, the ball's group pointer and the group's list,
        // because SplitOff later looks each member up in that list. A request of A, A, B yields A,
        // B.
        if (pPowder && pPowder->m_pGroup == &group && group.m_Powders.Find(pPowder) >= 0)
            members.AddUnique(pPowder);
    }
    return members;
}

// Removes every entry that the other list holds, keeping the order of the rest; calls onRemoved for
// each entry removed.
template <typename T, typename F>
void RemoveEntriesOf(DynArray<T*>& list, const DynArray<T*>& gone, F onRemoved)
{
    const std::unordered_set<const T*> goneSet(gone.begin(), gone.end());
    // Compacts in place: nKept never passes i, so no unread entry is overwritten. A B C D without
    // B and D becomes A C, and nKept ends at 2.
    int nKept = 0;
    for (int i = 0; i < list.GetSize(); ++i)
    {
        T* pEntry = list[i];
        if (goneSet.count(pEntry) != 0)
            onRemoved(*pEntry);
        else
            list[nKept++] = pEntry;
    }
    list.Resize(nKept);
}

// A joint's spring is listed twice, among the attachment springs and among all springs, so both
// entries move together. A joint without this spring passes null and nothing changes.
void MoveEntry(CBallSpring* pSpring, CPowderGroup& from, CPowderGroup& to)
{
    if (!pSpring)
        return;
    to.m_AttachSprings.Add(pSpring);
    to.m_Springs.Add(pSpring);
    from.m_AttachSprings.Remove(pSpring);
    from.m_Springs.Remove(pSpring);
}

void MoveEntry(CBallAreaElement* pElement, CPowderGroup& from, CPowderGroup& to)
{
    if (!pElement)
        return;
    to.m_AttachElements.Add(pElement);
    to.m_Elements.Add(pElement);
    from.m_AttachElements.Remove(pElement);
    from.m_Elements.Remove(pElement);
}

// The state of play a piece keeps when it leaves its group.
void TakeOverPlayState(CPowderGroup& piece, const CPowderGroup& group)
{
    piece.m_bSlideReported = group.m_bSlideReported;
    piece.m_dwFlags = group.m_dwFlags;
    piece.m_Trail.Resize(0);
    for (const D3DXVECTOR2& vPoint : group.m_Trail)
        piece.m_Trail.Add(vPoint);
    piece.m_vActionStartPos = group.m_vActionStartPos;
    piece.m_nSelection = group.m_nSelection;
    piece.m_vNudgeVelocity = group.m_vNudgeVelocity;
    piece.m_vNudgeCentre = group.m_vNudgeCentre;
    piece.m_fNudgeContactTime = group.m_fNudgeContactTime;
    piece.m_bActed = group.m_bActed;
    piece.m_bTalent9Used = group.m_bTalent9Used;
    piece.m_fStateDuration = group.m_fStateDuration;
    piece.m_fLastContactTime = group.m_fLastContactTime;
    piece.m_fLastSlideContactTime = group.m_fLastSlideContactTime;
    // Cues already played stay marked, so PlayTimedCues does not repeat them for the piece.
    piece.m_abCuePlayed[0] = group.m_abCuePlayed[0];
    piece.m_abCuePlayed[1] = group.m_abCuePlayed[1];
    // Sliding starts afresh: with a zero amount PushAlongSlideLine leaves the piece alone until
    // the amount is raised again.
    piece.m_fSlideLevel = 0.0f;
    piece.m_fSlideAmount = 0.0f;
}

void UpdateShape(CPowderGroup& group)
{
    group.CountPowderKinds();
    group.UpdateCenterAndVelocity();
    group.UpdateBoundingRadius();
}
} // namespace

CPowderGroup* CPowderGroup::SplitOff(const DynArray<CPowderBall*>& powders)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || !pScene->m_pPhysics)
        return nullptr;
    const DynArray<CPowderBall*> members = MembersAmong(*this, powders);
    // Checked before the allocation, so a request without members takes no record from the pool.
    if (members.IsEmpty())
        return nullptr;
    CPowderGroup* pPiece = pScene->m_GroupPool.Allocate(1);
    if (!pPiece)
        return nullptr;
    // The first member founds the piece, which is why the loop below starts at 1.
    pPiece->InitFromPowderBall(members[0]);
    HandOverJoints(*pPiece, members);
    for (int i = 1; i < members.GetSize(); ++i)
        pPiece->AddPowderBall(members[i]);
    for (CPowderBall* pPowder : members)
        m_Powders.RemoveAt(m_Powders.Find(pPowder));
    // Needs the finished piece: a ball not yet in its lists would stay in this group as well.
    LeaveMembersOf(*pPiece);
    TakeOverPlayState(*pPiece, *this);
    UpdateShape(*pPiece);
    pScene->AddPowderGroup(pPiece);
    UpdateShape(*this);
    return pPiece;
}

// Sorts each joint by how many of its ends leave: none keeps it here, both move it with its
// springs and elements, one dissolves it.
void CPowderGroup::HandOverJoints(CPowderGroup& piece, const DynArray<CPowderBall*>& members)
{
    for (int i = 0; i < m_Attachments.GetSize();)
    {
        // A copy, so its pointers stay usable while the joint's parts are moved or removed.
        const CPowderAttachment joint = m_Attachments[i];
        const bool bIn0 = members.Find(joint.m_pPowder0) >= 0;
        const bool bIn1 = members.Find(joint.m_pPowder1) >= 0;
        if (!bIn0 && !bIn1)
        {
            ++i;
            continue;
        }
        if (bIn0 && bIn1)
        {
            piece.m_Attachments.Add(joint);
            MoveEntry(joint.m_pSpring0, *this, piece);
            MoveEntry(joint.m_pSpring1, *this, piece);
            MoveEntry(joint.m_pElement0, *this, piece);
            MoveEntry(joint.m_pElement1, *this, piece);
        }
        else
        {
            // A joint that would span the two groups is dissolved; its ends stay marked.
            RemoveJointElement(joint.m_pElement0);
            RemoveJointElement(joint.m_pElement1);
            RemoveJointSpring(joint.m_pSpring0);
            RemoveJointSpring(joint.m_pSpring1);
        }
        // The last joint drops into slot i, so i must not advance: removing slot 1 of 4 brings
        // slot 3 there, to be examined next.
        m_Attachments.RemoveAtSwap(i);
    }
}

void CPowderGroup::LeaveMembersOf(const CPowderGroup& piece)
{
    // Each departing ball takes its own mass along, so the total needs no new sum over the
    // remaining balls.
    RemoveEntriesOf(m_Balls, piece.m_Balls, [this](const CBasicBall& ball) { m_fMass -= ball.m_fMass; });
    RemoveEntriesOf(m_Springs, piece.m_Springs, [](const CBallSpring&) {});
    RemoveEntriesOf(m_Elements, piece.m_Elements, [](const CBallAreaElement&) {});
    PadBallList();
    // The counts mirror the list sizes and are therefore read last, after the removals and
    // PadBallList.
    m_dwNumPowders = static_cast<std::uint32_t>(m_Powders.GetSize());
    m_dwNumBalls = static_cast<std::uint32_t>(m_Balls.GetSize());
    m_dwNumSprings = static_cast<std::uint32_t>(m_Springs.GetSize());
    m_dwNumElements = static_cast<std::uint32_t>(m_Elements.GetSize());
}
