#pragma once

#include "coreengine/Templates/DynArray.h"

class CBaseTrophy;
class CTextureHandle;

// The game manager's list of the current event's trophies (at most three, from its level
// description). The list owns its trophies. The explosion call is virtual so that tests can note it.
class CTrophyList
{
public:
    CTrophyList() = default;
    // Deletes every trophy.
    virtual ~CTrophyList();
    CTrophyList(const CTrophyList&) = delete;
    CTrophyList& operator=(const CTrophyList&) = delete;

    // The trophies of the scene's level description, in order, up to the first type 0; types outside
    // 1..24 make none.
    void CreateLevelTrophies();
    // Deletes every trophy of the list.
    void DeleteAll();
    void FrameUpdateAll();
    void OnRoundEndAll();
    void ResetAll();
    void SaveCheckpointAll();
    void RestoreCheckpointAll();
    // Tells every trophy of an explosion of a size class (0 smallest .. 3 largest; others are ignored).
    virtual void OnExplosionAll(int nSizeClass);
    // Awards every trophy of the type.
    void AwardType(int nType);
    // 1 when trophy [nIndex] exists and is achieved.
    int IsTrophyAchieved(int nIndex) const;
    // Takes ownership of the trophy.
    void Add(CBaseTrophy* pTrophy);
    int GetCount() const { return m_Trophies.GetSize(); }
    CBaseTrophy* GetTrophy(int nIndex) const;
    // The trophy's place in the list; -1 when it is not listed.
    int IndexOf(const CBaseTrophy* pTrophy) const;

private:
    DynArray<CBaseTrophy*> m_Trophies;
    DynArray<CTextureHandle*> m_IconTextures;
};
