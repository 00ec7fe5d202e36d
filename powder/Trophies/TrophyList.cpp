/*
 * Holds the current level's trophies and passes scene events on to each of them.
 * CreateLevelTrophies fills the list from the level data through the factory, after which the All
 * methods forward updates, round ends, resets, checkpoints and explosions in list order. A
 * trophy's position in the list is also the index by which it is awarded and queried.
 */
#include "powder/Trophies/TrophyList.h"

#include "powder/App/GameLevelData.h"
#include "powder/Scene/GameScene.h"
#include "powder/Trophies/BaseTrophy.h"
#include "powder/Trophies/TrophyFactory.h"

namespace
{
constexpr int kLevelTrophySlots = 3;
constexpr int kLargestSizeClass = 3;
} // namespace

CTrophyList::~CTrophyList()
{
    DeleteAll();
    m_IconTextures.RemoveAll();
}

void CTrophyList::CreateLevelTrophies()
{
    // Cleared before the level is checked, so a call without a scene or level leaves the list
    // empty.
    DeleteAll();
    const CGameLevelData* pLevel = gGlobalPointerToScene ? gGlobalPointerToScene->m_pLevelData : nullptr;
    if (!pLevel)
        return;
    for (int k = 0; k < kLevelTrophySlots; ++k)
    {
        // The first slot of type 0 ends the list, so later slots are not read even if they are
        // filled.
        if (pLevel->m_nTrophyType[k] == 0)
            return;
        // An unknown type gives null and is skipped without ending the loop. Slots 3, 99 and 5
        // make two trophies, and the one from slot 2 then has index 1.
        if (CBaseTrophy* pTrophy = CreateTrophy(pLevel->m_nTrophyType[k], pLevel->m_nTrophyValue[k]))
            Add(pTrophy);
    }
}

void CTrophyList::DeleteAll()
{
    m_Trophies.DeleteAll();
}

void CTrophyList::FrameUpdateAll()
{
    for (int i = 0; i < m_Trophies.GetSize(); ++i)
        m_Trophies[i]->FrameUpdate();
}

void CTrophyList::OnRoundEndAll()
{
    for (int i = 0; i < m_Trophies.GetSize(); ++i)
        m_Trophies[i]->OnRoundEnd();
}

void CTrophyList::ResetAll()
{
    for (int i = 0; i < m_Trophies.GetSize(); ++i)
        m_Trophies[i]->Reset();
}

void CTrophyList::SaveCheckpointAll()
{
    for (int i = 0; i < m_Trophies.GetSize(); ++i)
        m_Trophies[i]->SaveCheckpoint();
}

void CTrophyList::RestoreCheckpointAll()
{
    for (int i = 0; i < m_Trophies.GetSize(); ++i)
        m_Trophies[i]->RestoreCheckpoint();
}

void CTrophyList::OnExplosionAll(int nSizeClass)
{
    // Classes outside 0 to 3 are dropped here, so trophies can compare the class without checking
    // its range.
    if (nSizeClass < 0 || nSizeClass > kLargestSizeClass)
        return;
    for (int i = 0; i < m_Trophies.GetSize(); ++i)
        m_Trophies[i]->OnExplosion(nSizeClass);
}

// Two trophies of the same type are both awarded, including those already achieved.
void CTrophyList::AwardType(int nType)
{
    for (int i = 0; i < m_Trophies.GetSize(); ++i)
    {
        if (m_Trophies[i]->m_nType == nType)
            m_Trophies[i]->Award();
    }
}

// An index outside the list reads as not achieved.
int CTrophyList::IsTrophyAchieved(int nIndex) const
{
    const CBaseTrophy* pTrophy = GetTrophy(nIndex);
    return pTrophy && pTrophy->m_bAchieved ? 1 : 0;
}

void CTrophyList::Add(CBaseTrophy* pTrophy)
{
    if (pTrophy)
        m_Trophies.Add(pTrophy);
}

CBaseTrophy* CTrophyList::GetTrophy(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_Trophies.GetSize() ? m_Trophies[nIndex] : nullptr;
}

// CBaseTrophy::Award relies on a negative result for a trophy the list does not hold. The cast is
// there because the list stores non-const pointers.
int CTrophyList::IndexOf(const CBaseTrophy* pTrophy) const
{
    return m_Trophies.Find(const_cast<CBaseTrophy*>(pTrophy));
}
