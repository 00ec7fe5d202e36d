// How the groups of a round enter play: from outside the play area to the place the round file gives
// them, from below through the slots of the endless modes, or all at once.

#include "coreengine/math/Random.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/TutorialElement.h"
#include "powder/Physics/BasicBall.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/PlayerColors.h"
#include "powder/Scene/SceneSounds.h"

namespace
{
// A slot entry rises from this far below the play area.
constexpr float kSlotDepthBelowArea = 50.0f;
constexpr int kSoundSlotEntry = 4;

// The colour id of the record's first member powder; -1 when it has none.
int FirstMemberColorID(const CGameRound& round, const GroupLoadInfo& group)
{
    if (group.m_Members.IsEmpty())
        return -1;
    const std::uint32_t dwPowder = group.m_Members[0];
    if (dwPowder >= static_cast<std::uint32_t>(round.m_Powders.GetSize()))
        return -1;
    return round.m_Powders[static_cast<int>(dwPowder)].m_nColorID;
}

int JellyTypeAt(const CGameRound& round, int nRecord)
{
    return round.m_Groups[nRecord].m_nJellyType;
}

// The round's colour flag of the record's colour (set flags keep that colour's groups out).
bool IsColorHeldBack(const CGameRound& round, int nRecord)
{
    const int nColor = FirstMemberColorID(round, round.m_Groups[nRecord]);
    return IsPlayerColorIndex(nColor) && round.m_anColorFlags[nColor] != 0;
}

// Every ball moves by the offset and rests there, the group measured afresh.
void MoveGroup(CPowderGroup& group, const D3DXVECTOR2& vOffset)
{
    for (CBasicBall* pBall : group.m_Balls)
    {
        pBall->m_vPos += vOffset;
        pBall->m_vPrevPos = pBall->m_vPos;
        pBall->m_vVel = D3DXVECTOR2(0.0f, 0.0f);
    }
}

// The group flies from where it was put to the place it was spawned at.
void StartFlightHome(CPowderGroup& group, const D3DXVECTOR2& vStart)
{
    group.UpdateCenterAndVelocity();
    group.UpdateBoundingRadius();
    const D3DXVECTOR2 vHome = group.m_vCentre;
    MoveGroup(group, vStart - vHome);
    group.m_nState = GROUP_STATE_ENTRY_FLIGHT;
    group.StartEntryFlight(vHome);
}

// A point outside the play area, left or right by up to half its width, at any height within it.
D3DXVECTOR2 DrawEntryPoint(const CGameScene& scene)
{
    const float fWidth = scene.m_fRight - scene.m_fLeft;
    const float r1 = DCR_GetCountedRandomUnit();
    const float u = DCR_GetCountedRandomUnit();
    const float x = r1 > 0.5f ? scene.m_fRight + fWidth * 0.5f * u : scene.m_fLeft - fWidth * 0.5f * u;
    const float r2 = DCR_GetCountedRandomUnit();
    return D3DXVECTOR2(x, scene.m_fBottom + r2 * (scene.m_fTop - scene.m_fBottom));
}
} // namespace

void CGameRound::SpawnFromOutside()
{
    CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    CGameScene& scene = *pScene;
    const int nCount = m_Groups.GetSize();
    int& i = m_nSpawnIndex;
    // The endless modes bring their Drobbles in through the slots.
    if (scene.m_nGameMode == GAME_MODE_PRO_QUALIFICATION ||
        scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ)
    {
        while (i < nCount && JellyTypeAt(*this, i) == JELLY_DROBBLE)
            ++i;
    }
    if (m_bEntrySkipsCoins)
    {
        while (i < nCount && JellyTypeAt(*this, i) == JELLY_COIN)
            ++i;
    }
    if (i < nCount && scene.FindMarkedGroup() && JellyTypeAt(*this, i) == JELLY_OVERRIDE_COLOR)
        ++i;
    while (i < nCount && JellyTypeAt(*this, i) != JELLY_COIN &&
           JellyTypeAt(*this, i) != JELLY_OVERRIDE_COLOR && IsColorHeldBack(*this, i))
        ++i;
    if (i >= nCount)
    {
        m_bEntrySkipsCoins = 0;
        return;
    }
    const D3DXVECTOR2 vEntry = DrawEntryPoint(scene);
    if (CPowderGroup* pGroup = SpawnNextGroup())
        StartFlightHome(*pGroup, vEntry);
}

CPowderGroup* CGameRound::SpawnInSlot(int nSlot)
{
    CGameScene* pScene = gGlobalPointerToScene;
    const int nCount = m_Groups.GetSize();
    if (!pScene || nCount == 0 || nSlot < 0 || nSlot >= kRoundSpawnSlots)
        return nullptr;
    const CGameScene& scene = *pScene;
    int nStart = m_anSpawnSlots[nSlot] + 1;
    if (nStart < 0 || nStart >= nCount)
        nStart = 0;
    int nFound = -1;
    for (int k = 0; k < nCount && nFound < 0; ++k)
    {
        const int nRecord = (nStart + k) % nCount;
        if (JellyTypeAt(*this, nRecord) != JELLY_DROBBLE)
            continue;
        const int nColor = FirstMemberColorID(*this, m_Groups[nRecord]);
        const bool bRequested = scene.m_nGameMode != GAME_MODE_PRO_QUALIFICATION ||
                                (IsPlayerColorIndex(nColor) && scene.m_RoundState.m_abColorRequests[nColor]);
        if (bRequested)
            nFound = nRecord;
    }
    if (nFound < 0)
        return nullptr;
    m_anSpawnSlots[nSlot] = nFound;
    const int nSaved = m_nSpawnIndex;
    m_nSpawnIndex = nFound;
    CPowderGroup* pGroup = SpawnNextGroup();
    m_nSpawnIndex = nSaved;
    if (!pGroup)
        return nullptr;
    pGroup->UpdateCenterAndVelocity();
    StartFlightHome(*pGroup, D3DXVECTOR2(pGroup->m_vCentre.x, scene.m_fBottom - kSlotDepthBelowArea));
    PlaySceneSound(kSoundSlotEntry, 1.0f, 1.0f);
    return pGroup;
}

void CGameRound::SpawnAllNow()
{
    while (m_nSpawnIndex < m_Groups.GetSize())
        SpawnNextGroup();
    for (CTutorialElement* pElement : m_TutorialElements)
    {
        if (!pElement->m_pSprite)
            pElement->CreateSprite();
    }
}
