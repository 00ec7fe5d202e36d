#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"

class CPowderBall;
class CPowderGroup;

// Bombs lost within a short window, detonating together as one staged explosion. The scene's list of
// pending detonations owns the records.
class CBombDetonationGroup
{
public:
    // Plays the chain's tier and schedules every bomb's pop: its time, point, shape, size, scale and
    // sound. A record left without bombs changes nothing but still takes its random draws.
    void Detonate();
    // Appends the bomb and restarts the wait; outside game mode 40 its LED grows.
    void AddBomb(CPowderBall* pBomb);
    // Mean centre of the bombs; false (and nothing written) for a record without bombs.
    bool GetMeanCentre(D3DXVECTOR2& vCentre) const;
    // Seconds the record waits after its last addition: shorter for longer chains.
    float GetWaitTime() const;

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
// A lost bomb joins the pending record of its group, else the nearest one however far; with none
// pending it starts a record of its own. Outside game mode 40 a rising sound tells the chain grows.
void AddBallToBombDetonationGroups(BombDetonationList& list, CPowderBall* pBomb);
// Once per frame: every record whose wait has passed detonates and is deleted.
void UpdateBombDetonationGroups(BombDetonationList& list);
