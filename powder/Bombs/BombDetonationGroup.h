#pragma once

#include "coreengine/Templates/DynArray.h"

class CPowderBall;
class CPowderGroup;

// Bombs lost within a short window, detonating together as one staged explosion. The scene's list of
// pending detonations owns the records.
class CBombDetonationGroup
{
public:
    void Detonate();

    // Scene time of the last bomb added.
    float m_fStartTime = 0.0f;
    // The bombs that detonate together, in order of arrival.
    DynArray<CPowderBall*> m_Bombs;
    // The group that held the first bomb when the record was made.
    CPowderGroup* m_pGroupTag = nullptr;
};

using BombDetonationList = DynArray<CBombDetonationGroup*>;

// Takes every occurrence of the powder ball out of every pending record (the last entry moves into
// the freed slot).
void RemoveFromBombDetonationGroups(BombDetonationList& list, CPowderBall* pPowder);
// Deletes every pending record and empties the list.
void ClearBombDetonationGroups(BombDetonationList& list);
void AddBallToBombDetonationGroups(BombDetonationList& list, CPowderBall* pBomb);
void UpdateBombDetonationGroups(BombDetonationList& list);
