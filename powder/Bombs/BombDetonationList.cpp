/*
 * Gathers lost bombs into pending records and fires a record once its wait has run out with no new
 * bomb. AddBallToBombDetonationGroups finds or makes a record, AddBomb stamps it with the scene
 * time, and UpdateBombDetonationGroups compares that stamp with GetWaitTime before it detonates
 * and deletes. The list owns the records, but the bombs in them are plain pointers, so a powder
 * ball must leave through RemoveFromBombDetonationGroups before it is destroyed.
 */
#include "coreengine/math/Random.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bombs/BombDetonationGroup.h"
#include "powder/Effects/JellyClipOn.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>

namespace
{
constexpr float kLedGrowth = 1.3f;
// The chain sound rises in pitch with every bomb that joins.
constexpr int kChainGrowsSound = 68;
constexpr float kChainPitchSpread = 0.4f;
constexpr float kChainPitchBase = 0.8f;
constexpr float kChainPitchPerBomb = 0.025f;
// Waits after the last addition: 0.5 s less 0.02 s per bomb, never below 0.3 s.
constexpr float kLongestWait = 0.5f;
constexpr float kWaitPerBomb = 0.02f;
constexpr float kShortestWait = 0.3f;

bool InMode40(const CGameScene& scene)
{
    return scene.m_nGameMode == GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
}

// The square root is left out because the result is only compared with other squared distances.
float DistanceSquared(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The record of the bomb's group, else the one whose bombs lie nearest on average (the first of
// equals). A record without bombs has no place and is only found through its group.
CBombDetonationGroup* FindRecordFor(const BombDetonationList& list, const CPowderBall& bomb)
{
    // Tags are compared as bare pointers, so a bomb without a group matches a record whose tag is
    // null.
    for (CBombDetonationGroup* pRecord : list)
    {
        if (pRecord->m_pGroupTag == bomb.m_pGroup)
            return pRecord;
    }
    CBombDetonationGroup* pNearest = nullptr;
    float fNearest = 0.0f;
    for (CBombDetonationGroup* pRecord : list)
    {
        D3DXVECTOR2 vCentre;
        if (!pRecord->GetMeanCentre(vCentre))
            continue;
        const float fDistance = DistanceSquared(vCentre, bomb.m_vCenter);
        // The null test admits the first candidate whatever its distance, as fNearest still holds
        // 0 then.
        if (!pNearest || fDistance < fNearest)
        {
            pNearest = pRecord;
            fNearest = fDistance;
        }
    }
    return pNearest;
}
} // namespace

bool CBombDetonationGroup::GetMeanCentre(D3DXVECTOR2& vCentre) const
{
    const int n = m_Bombs.GetSize();
    if (n == 0)
        return false;
    D3DXVECTOR2 vSum(0.0f, 0.0f);
    for (const CPowderBall* pBomb : m_Bombs)
        vSum += pBomb->m_vCenter;
    const float fInvCount = 1.0f / static_cast<float>(n);
    vCentre = D3DXVECTOR2(vSum.x * fInvCount, vSum.y * fInvCount);
    return true;
}

// Four bombs wait 0.5 - 4 * 0.02 = 0.42 s; from ten bombs on the floor of 0.3 s holds.
float CBombDetonationGroup::GetWaitTime() const
{
    return std::max(kShortestWait, kLongestWait - kWaitPerBomb * static_cast<float>(m_Bombs.GetSize()));
}

void CBombDetonationGroup::AddBomb(CPowderBall* pBomb)
{
    m_Bombs.Add(pBomb);
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    // Each addition moves the start forward, so a chain that keeps growing keeps waiting.
    m_fStartTime = pScene->m_fSceneTime;
    if (InMode40(*pScene) || !pBomb->m_pLedClipOn)
        return;
    pBomb->m_pLedClipOn->m_fWidth *= kLedGrowth;
    pBomb->m_pLedClipOn->m_fHeight *= kLedGrowth;
}

void AddBallToBombDetonationGroups(BombDetonationList& list, CPowderBall* pBomb)
{
    if (!pBomb)
        return;
    CBombDetonationGroup* pRecord = FindRecordFor(list, *pBomb);
    if (!pRecord)
    {
        pRecord = new CBombDetonationGroup();
        pRecord->m_pGroupTag = pBomb->m_pGroup;
        list.Add(pRecord);
    }
    pRecord->AddBomb(pBomb);
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene || InMode40(*pScene))
        return;
    // The new bomb already counts here: with three bombs and a draw of 0.5 the pitch is 0.2 + 0.8
    // + 0.075 = 1.075.
    const float fPitch = DCR_GetRandomUnit() * kChainPitchSpread + kChainPitchBase +
                         static_cast<float>(pRecord->m_Bombs.GetSize()) * kChainPitchPerBomb;
    PlaySceneSound(kChainGrowsSound, 1.0f, fPitch);
}

void UpdateBombDetonationGroups(BombDetonationList& list)
{
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return;
    for (int i = 0; i < list.GetSize();)
    {
        CBombDetonationGroup* pRecord = list[i];
        // A record whose elapsed time exactly equals the wait stays for another update.
        if (pScene->m_fSceneTime - pRecord->m_fStartTime <= pRecord->GetWaitTime())
        {
            ++i;
            continue;
        }
        pRecord->Detonate();
        // The slot is taken by the last record, which is examined next.
        list.RemoveAtSwap(i);
        delete pRecord;
    }
}

void RemoveFromBombDetonationGroups(BombDetonationList& list, CPowderBall* pPowder)
{
    for (CBombDetonationGroup* pRecord : list)
    {
        // Each Remove takes out one occurrence, so the loop runs until none is found. A record
        // emptied this way stays pending and can still gain bombs through its group.
        while (pRecord && pRecord->m_Bombs.Remove(pPowder))
        {
        }
    }
}

void ClearBombDetonationGroups(BombDetonationList& list)
{
    list.DeleteAll();
}
