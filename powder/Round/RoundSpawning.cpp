// Spawning: a group record of the round becomes live bodies in the physics world and the scene.
// Everything a record refers to is checked, and the pools are asked for room, before the first
// record is taken, so a record that cannot be spawned leaves the world as it was.

#include "coreengine/Diagnostics/DebugLog.h"
#include "powder/App/GameManager.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Bodies/PowderJointGeometry.h"
#include "powder/Effects/FaceType.h"
#include "powder/Effects/JellyFace.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Round/GameRound.h"
#include "powder/Round/RoundSpawnCheck.h"
#include "powder/Round/RoundXMLValues.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/PlayerColors.h"

namespace
{
constexpr float kBallDensity = 1.0f;
// Every spring is active; joint springs carry their mark besides.
constexpr int kActiveSpring = 1;

template <typename T> T*& SlotOf(DynArray<T*>& list, int nIndex)
{
    if (list.GetSize() <= nIndex)
        list.Resize(nIndex + 1);
    return list[nIndex];
}

// The records the world's and the scene's pools have left.
bool PoolsHaveRoom(const CGameScene& scene, const TSpawnNeeds& needs)
{
    const CPowderPhysics& physics = *scene.m_pPhysics;
    const auto Free = [](const auto& pool) { return pool.GetCapacity() - pool.GetUsedCount(); };
    return Free(physics.m_BallPool) >= needs.nBalls && Free(physics.m_SpringPool) >= needs.nSprings &&
           Free(physics.m_ElementPool) >= needs.nElements && Free(scene.m_PowderPool) >= needs.nPowders &&
           Free(scene.m_GroupPool) >= 1;
}

class CGroupSpawn
{
public:
    CGroupSpawn(CGameRound& round, CGameScene& scene)
        : m_Round(round), m_Scene(scene), m_Physics(*scene.m_pPhysics)
    {
    }

    CPowderGroup* Spawn(int nRecord, const GroupLoadInfo& group);

private:
    void SpawnPowder(int nPowder, int nFirstBall);
    CBasicBall* SpawnBall(const PowderLoadInfo& record, int nBall, CPowderBall& powder);
    void BindToLine(CBasicBall& ball, const PowderLoadInfo& record, int nBall, CPowderBall& powder);
    CBallSpring* MakeSpring(const SpringLoadInfo& spring);
    CBallAreaElement* MakeElement(const ElementLoadInfo& element, int bJoint);
    CPowderGroup* MakeGroup(const GroupLoadInfo& record);
    void PutOnFace(CPowderGroup& group, const GroupLoadInfo& record);

    CGameRound& m_Round;
    CGameScene& m_Scene;
    CPowderPhysics& m_Physics;
};

CPowderGroup* CGroupSpawn::Spawn(int nRecord, const GroupLoadInfo& group)
{
    int nBall = 0;
    for (int i = 0; i < m_Round.m_Powders.GetSize(); ++i)
    {
        // A powder of no group is never spawned, yet its balls keep their numbers.
        if (IsMemberOf(group, i))
            SpawnPowder(i, nBall);
        nBall += m_Round.m_Powders[i].m_nBallCount;
    }
    CPowderGroup* pGroup = MakeGroup(group);
    SlotOf(m_Round.m_SpawnedGroups, nRecord) = pGroup;
    return pGroup;
}

void CGroupSpawn::SpawnPowder(int nPowder, int nFirstBall)
{
    const PowderLoadInfo& record = m_Round.m_Powders[nPowder];
    CPowderBall& powder = *m_Scene.m_PowderPool.Allocate(1);
    powder.Reset();
    powder.m_Springs.Resize(0);
    powder.m_Elements.Resize(0);
    powder.m_nRoundIndex = nPowder;
    SlotOf(m_Round.m_SpawnedPowders, nPowder) = &powder;
    for (int l = 0; l < record.m_nBallCount; ++l)
    {
        CBasicBall* pBall = SpawnBall(record, l, powder);
        pBall->m_nRoundIndex = nFirstBall + l;
        SlotOf(m_Round.m_SpawnedBalls, nFirstBall + l) = pBall;
    }
    powder.m_dwNumBalls = static_cast<std::uint32_t>(record.m_nBallCount);
    powder.m_dwColor = record.m_dwColor;
    powder.m_nColorID = record.m_nColorID;
    powder.m_nJellyType = record.m_nJellyType;
    powder.m_pGroup = nullptr;
    for (const SpringLoadInfo& spring : record.m_Springs)
    {
        CBallSpring* pSpring = MakeSpring(spring);
        m_Physics.AddSpring(pSpring);
        powder.m_Springs.Add(pSpring);
    }
    for (const ElementLoadInfo& element : record.m_Elements)
    {
        CBallAreaElement* pElement = MakeElement(element, 0);
        m_Physics.AddAreaElement(pElement);
        powder.m_Elements.Add(pElement);
    }
    powder.SetColorIndex(record.m_nColorID);
    m_Scene.AddPowderBall(&powder);
}

CBasicBall* CGroupSpawn::SpawnBall(const PowderLoadInfo& record, int nBall, CPowderBall& powder)
{
    CBasicBall* pBall = m_Physics.CreateBall(record.m_Positions[nBall], record.m_Radii[nBall], kBallDensity);
    BindToLine(*pBall, record, nBall, powder);
    powder.m_Balls.Add(pBall);
    pBall->m_pPowder = &powder;
    m_Scene.AddBasicBall(pBall);
    return pBall;
}

void CGroupSpawn::BindToLine(CBasicBall& ball, const PowderLoadInfo& record, int nBall, CPowderBall& powder)
{
    const std::uint32_t dwLine = record.m_StickyLines[nBall];
    // The lines of the level may have changed since the record was made: a line that is no longer
    // there, or has no segment, leaves the ball free.
    if (dwLine == kNoStickyLine || dwLine >= static_cast<std::uint32_t>(m_Scene.m_LineObjects.GetSize()))
        return;
    CLineObject* pLine = m_Scene.m_LineObjects[static_cast<int>(dwLine)];
    if (!pLine || pLine->m_dwNumLines == 0)
        return;
    ball.m_pStickyLine = pLine;
    ball.m_dwStickyIndex = std::min(record.m_StickySegments[nBall], pLine->m_dwNumLines - 1);
    ball.m_fStickyParam = record.m_StickyParams[nBall];
    ball.m_fStickyK = record.m_StickyK[nBall];
    ball.m_fStickyTime = m_Scene.m_fSceneTime;
    ++powder.m_dwNumStuck;
}

// Rest length and initial rest length as filed; the world caps K and D when the spring is added.
CBallSpring* CGroupSpawn::MakeSpring(const SpringLoadInfo& spring)
{
    CBallSpring* pSpring =
        m_Physics.CreateSpring(m_Round.m_SpawnedBalls[spring.Ball0], m_Round.m_SpawnedBalls[spring.Ball1],
                               spring.RestLen, spring.SpringK, spring.SpringD);
    pSpring->m_bActive = kActiveSpring;
    return pSpring;
}

// The area the balls enclose now, and the rest area as filed, sign included.
CBallAreaElement* CGroupSpawn::MakeElement(const ElementLoadInfo& element, int bJoint)
{
    CBallAreaElement* pElement = m_Physics.CreateAreaElement(
        m_Round.m_SpawnedBalls[element.Ball0], m_Round.m_SpawnedBalls[element.Ball1],
        m_Round.m_SpawnedBalls[element.Ball2], element.AreaK, element.AreaD);
    pElement->m_fRestArea = element.RestArea;
    pElement->m_bJoint = bJoint;
    return pElement;
}

CPowderGroup* CGroupSpawn::MakeGroup(const GroupLoadInfo& record)
{
    CPowderGroup* pGroup = m_Scene.m_GroupPool.Allocate(1);
    pGroup->InitFromPowderBall(m_Round.m_SpawnedPowders[static_cast<int>(record.m_Members[0])]);
    for (int j = 1; j < record.m_Members.GetSize(); ++j)
        pGroup->AddPowderBall(m_Round.m_SpawnedPowders[static_cast<int>(record.m_Members[j])]);
    for (const AttachmentLoadInfo& attachment : record.m_Attachments)
    {
        TJointRecords joint;
        joint.pSpring0 = MakeSpring(attachment.Springs[0]);
        joint.pSpring1 = MakeSpring(attachment.Springs[1]);
        joint.pElement0 = MakeElement(attachment.Elements[0], 1);
        joint.pElement1 = MakeElement(attachment.Elements[1], 1);
        pGroup->AddJoint(joint, m_Round.m_SpawnedPowders[attachment.Powder0],
                         m_Round.m_SpawnedPowders[attachment.Powder1]);
    }
    if (record.m_nJellyType == JELLY_OVERRIDE_COLOR)
    {
        pGroup->SetColorIndex(kSpecialColorIndex);
        pGroup->SetOverrideColor(true);
    }
    pGroup->UpdateCenterAndVelocity();
    pGroup->UpdateBoundingRadius();
    pGroup->CountPowderKinds();
    m_Scene.AddPowderGroup(pGroup);
    PutOnFace(*pGroup, record);
    return pGroup;
}

void CGroupSpawn::PutOnFace(CPowderGroup& group, const GroupLoadInfo& record)
{
    if (group.m_dwNumNormalPowders == 0 || group.m_pFace || group.m_Elements.IsEmpty() || !gGlobalGameManager)
        return;
    CJellyFace* pFace = gGlobalGameManager->AllocateFace();
    if (!pFace)
        return;
    group.m_pFace = pFace;
    // A stored centre of exactly (0, 0) means no placement was stored, whatever the direction says.
    const bool bPlaced = record.m_fFaceCenterX != 0.0f || record.m_fFaceCenterY != 0.0f
                             ? pFace->Load(&group, record.m_fFaceCenterX, record.m_fFaceCenterY,
                                           record.m_fFaceDirectionX, record.m_fFaceDirectionY)
                             : pFace->InitFromGroup(&group);
    // A face that found no place is back in the pool: props go only on a placed face.
    if (!bPlaced)
        return;
    for (const PropLoadInfo& prop : record.m_Props)
    {
        if (pFace->m_pType && pFace->m_pType->HasProp(prop.ID))
            pFace->AddProp(prop.ID, prop.Center_X, prop.Center_Y, prop.DirectionX_X, prop.DirectionX_Y);
    }
}
} // namespace

CPowderGroup* CGameRound::SpawnNextGroup()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || !pScene->m_pPhysics || m_nSpawnIndex < 0 || m_nSpawnIndex >= m_Groups.GetSize())
        return nullptr;
    const int nRecord = m_nSpawnIndex++;
    const GroupLoadInfo& group = m_Groups[nRecord];
    TSpawnNeeds needs;
    const std::string reason = CheckGroupCanSpawn(*this, group, needs);
    if (!reason.empty())
    {
        DebugLog("round %d: group record %d is not spawned: %s", m_nRoundNumber + 1, nRecord, reason.c_str());
        return nullptr;
    }
    if (!PoolsHaveRoom(*pScene, needs))
    {
        DebugLog("round %d: group record %d is not spawned: the record pools are exhausted",
                 m_nRoundNumber + 1, nRecord);
        return nullptr;
    }
    return CGroupSpawn(*this, *pScene).Spawn(nRecord, group);
}

void CGameRound::SpawnAllGroups()
{
    for (int i = 0; i < m_Groups.GetSize(); ++i)
        SpawnNextGroup();
    for (CTutorialElement* pElement : m_TutorialElements)
    {
        if (!pElement->m_pSprite)
            pElement->CreateSprite();
    }
}

void CGameRound::CaptureScene()
{
    CGameScene* pScene = gGlobalPointerToScene;
    ClearLoadInfo();
    if (!pScene)
        return;
    // Powders are numbered by their place in the scene's list and balls on from one powder to the next:
    // the round-wide numbers the records refer to.
    int nBall = 0;
    for (int k = 0; k < pScene->m_Powders.GetSize(); ++k)
    {
        CPowderBall& powder = *pScene->m_Powders[k];
        powder.m_nRoundIndex = k;
        for (CBasicBall* pBall : powder.m_Balls)
            pBall->m_nRoundIndex = nBall++;
    }
    m_Groups.Resize(pScene->m_Groups.GetSize());
    m_Powders.Resize(pScene->m_Powders.GetSize());
    for (int k = 0; k < m_Powders.GetSize(); ++k)
    {
        m_Powders[k].Capture(*pScene->m_Powders[k]);
        for (D3DXVECTOR2& vPos : m_Powders[k].m_Positions)
            vPos = D3DXVECTOR2(AsWrittenRoundFloat(vPos.x), AsWrittenRoundFloat(vPos.y));
    }
    for (int k = 0; k < m_Groups.GetSize(); ++k)
        m_Groups[k].Capture(*pScene->m_Groups[k]);
}
