#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Physics/BallSpring.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <vector>

namespace
{
// A piece split off in the burn-out state sheds its first piece this soon.
constexpr float kFirstShedOfPiece = 0.2f;
constexpr float kSplitPieceFriction = 1.0f;

using TPart = std::vector<CPowderBall*>;

CPowderBall* OwnerOf(const CBasicBall* pBall)
{
    return pBall ? pBall->m_pPowder : nullptr;
}

// The powder ball at the other end of a joint spring that one end of it belongs to pPowder.
CPowderBall* JoinedPowder(const CBallSpring& spring, const CPowderBall* pPowder)
{
    CPowderBall* pOwner0 = OwnerOf(spring.m_pBall0);
    CPowderBall* pOwner1 = OwnerOf(spring.m_pBall1);
    if (pOwner0 == pPowder)
        return pOwner1;
    return pOwner1 == pPowder ? pOwner0 : nullptr;
}

// The sets of powder balls joined to each other, in the order of their first members.
std::vector<TPart> FindConnectedParts(CPowderGroup& group)
{
    for (CPowderBall* pPowder : group.m_Powders)
        pPowder->m_bVisited = 0;
    std::vector<TPart> parts;
    for (CPowderBall* pStart : group.m_Powders)
    {
        if (pStart->m_bVisited)
            continue;
        pStart->m_bVisited = 1;
        TPart part{pStart};
        for (std::size_t k = 0; k < part.size(); ++k)
        {
            for (const CBallSpring* pSpring : group.m_AttachSprings)
            {
                CPowderBall* pJoined = JoinedPowder(*pSpring, part[k]);
                if (pJoined && pJoined->m_pGroup == &group && !pJoined->m_bVisited)
                {
                    pJoined->m_bVisited = 1;
                    part.push_back(pJoined);
                }
            }
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

void MoveLargestToFront(std::vector<TPart>& parts)
{
    auto largest = parts.begin();
    for (auto it = parts.begin(); it != parts.end(); ++it)
    {
        if (it->size() > largest->size())
            largest = it;
    }
    std::rotate(parts.begin(), largest, largest + 1);
}

void InheritState(CPowderGroup& piece, const CPowderGroup& group)
{
    piece.m_nState = group.m_nState;
    if (group.m_nState != GROUP_STATE_AFTER_ACTION)
        return;
    piece.m_fStateTime = group.m_fStateTime;
    piece.m_fNextSpinSound = group.m_fNextSpinSound;
    piece.m_fNextShed = kFirstShedOfPiece;
    piece.m_dwNormalPowdersAtEnd = piece.m_dwNumNormalPowders;
}

// The group with the most normal powder balls: the pieces in order first, the rest of the group last.
CPowderGroup* LargestByNormalPowders(const std::vector<CPowderGroup*>& pieces, CPowderGroup& group)
{
    CPowderGroup* pBest = nullptr;
    for (CPowderGroup* pPiece : pieces)
    {
        if (!pBest || pPiece->m_dwNumNormalPowders > pBest->m_dwNumNormalPowders)
            pBest = pPiece;
    }
    if (!pBest || group.m_dwNumNormalPowders > pBest->m_dwNumNormalPowders)
        pBest = &group;
    return pBest;
}
} // namespace

int CPowderGroup::SplitIntoConnectedParts()
{
    std::vector<TPart> parts = FindConnectedParts(*this);
    CountPowderKinds();
    CGameScene* pScene = gGlobalPointerToScene;
    CPlayerController* pController = pScene ? pScene->FindControllerOfGroup(this) : nullptr;
    std::vector<CPowderGroup*> pieces;
    if (parts.size() > 1)
    {
        MoveLargestToFront(parts);
        for (std::size_t i = 1; i < parts.size(); ++i)
        {
            DynArray<CPowderBall*> list;
            for (CPowderBall* pPowder : parts[i])
                list.Add(pPowder);
            CPowderGroup* pPiece = SplitOff(list);
            if (!pPiece)
                continue;
            InheritState(*pPiece, *this);
            pieces.push_back(pPiece);
        }
    }
    CountPowderKinds();
    if (pController)
        pController->SelectGroup(LargestByNormalPowders(pieces, *this), 0);
    // Parts that found no group record stay here: only a piece that left counts as a split.
    return pieces.empty() ? 0 : 1;
}

void CPowderGroup::SplitByKind(int bBombs)
{
    const bool bTakeBombs = bBombs != 0;
    for (int i = 0; i < m_Powders.GetSize();)
    {
        CPowderBall* pPowder = m_Powders[i];
        CPowderGroup* pPiece = nullptr;
        if (pPowder->IsBomb() == bTakeBombs)
        {
            DynArray<CPowderBall*> list;
            list.Add(pPowder);
            pPiece = SplitOff(list);
        }
        // Without a piece (not taken, or no group record left) the powder ball stays: move on.
        if (!pPiece)
        {
            ++i;
            continue;
        }
        for (CBasicBall* pBall : pPiece->m_Balls)
            pBall->m_fFriction = kSplitPieceFriction;
    }
    if (bTakeBombs)
        m_dwNumSpecialPowders = 0;
    else
        m_dwNumNormalPowders = 0;
    SplitIntoConnectedParts();
}
