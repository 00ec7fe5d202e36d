#pragma once

#include "coreengine/Templates/BlockPoolShelf.h"
#include "powder/Bodies/PowderBall.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/ParticleOwners.h"

// The records a scene's release leaves for the next level's load (BlockPoolShelf.h).

// A group record is built alike whenever a level loads (at scene time 0); one never handed out holds
// nothing.
inline CBlockPoolShelf<CPowderGroup>& GroupRecordShelf()
{
    static CBlockPoolShelf<CPowderGroup> shelf;
    return shelf;
}

// Powder records are taken with RenewPowderRecordsNeverHandedOut. The records on the shelf retire as
// particle owners when the process ends: the owner table is made first, so that it goes after them.
inline CBlockPoolShelf<CPowderBall>& PowderRecordShelf()
{
    static const bool bOwnerTableFirst = FindParticleOwner(nullptr) == kNoParticleOwner;
    static CBlockPoolShelf<CPowderBall> shelf;
    (void)bOwnerTableFirst;
    return shelf;
}
