#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Bodies/PowderJointGeometry.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

namespace
{
constexpr int kInnerJointSound = 7;
constexpr float kInnerJointVolume = 0.5f;
// Sounds 9 to 12 grow with the size of the smaller of the two bodies, one step per 3 powder balls.
constexpr int kMergeSoundBase = 9;
constexpr std::uint32_t kPowdersPerMergeSoundStep = 3;
constexpr std::uint32_t kMergeSoundSteps = 3;
constexpr float kMergeVolume = 0.75f;
constexpr float kPlainPitch = 1.0f;
// A bomb joined to a body that is not one holds on half as hard.
constexpr float kBombJointStrength = 0.5f;

bool MayJoin(const CPowderGroup& group, const CPowderGroup& other, const CPowderBall& powder,
             const CPowderBall& otherPowder)
{
    // Colour indices come from round files and may lie outside the palette; they are only compared.
    return group.m_nJellyType == other.m_nJellyType && group.m_nJellyType != JELLY_COIN &&
           powder.m_nColorID == otherPowder.m_nColorID && !group.m_bActed && !other.m_bActed;
}

bool IsJointEnd(const CBasicBall& ball)
{
    return (ball.m_dwBallFlags & kBallFlagAttachment) != 0;
}

int MergeSoundFor(const CPowderGroup& group, const CPowderGroup& other)
{
    const std::uint32_t nStep =
        std::min({group.m_dwNumPowders / kPowdersPerMergeSoundStep,
                  other.m_dwNumPowders / kPowdersPerMergeSoundStep, kMergeSoundSteps});
    return kMergeSoundBase + static_cast<int>(nStep);
}

void CountMergeInRound(CGameScene& scene)
{
    if (scene.m_pCurrentRound)
        ++scene.m_pCurrentRound->m_nMergeCount;
}

} // namespace

void CPowderGroup::MergeOnContact(CBasicBall* pA, CBasicBall* pB)
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || !pScene->m_pPhysics || !pA || !pB || !pA->m_pPowder || !pB->m_pPowder)
        return;
    CPowderGroup* pOther = pB->m_pPowder->m_pGroup;
    if (!pOther || !MayJoin(*this, *pOther, *pA->m_pPowder, *pB->m_pPowder))
        return;
    const bool bSameGroup = pOther == this;
    if (bSameGroup && (pA->m_pPowder == pB->m_pPowder || IsJointEnd(*pA) || IsJointEnd(*pB)))
        return;

    TJointCorners corners;
    if (!FindJointCorners(*pA, *pB, corners))
        return;
    if (!IsJointShapeSound(corners))
        return;
    const float fStrength = pA->m_pPowder->IsBomb() != pB->m_pPowder->IsBomb() ? kBombJointStrength : 1.0f;
    CPowderPhysics& physics = *pScene->m_pPhysics;
    TJointRecords records;
    if (!TakeJointRecords(physics, pScene->m_Setup, corners, fStrength, records))
        return;

    if (bSameGroup)
    {
        PlaySceneSound(kInnerJointSound, kInnerJointVolume, kPlainPitch);
    }
    else
    {
        // Only a join that happens is a merge of the round (the trophy of Drobbles that never unite).
        CountMergeInRound(*pScene);
        const int nSound = MergeSoundFor(*this, *pOther);
        Absorb(pOther);
        PlaySceneSound(nSound, kMergeVolume, kPlainPitch);
    }

    AddJoint(records, pA->m_pPowder, pB->m_pPowder);
}
