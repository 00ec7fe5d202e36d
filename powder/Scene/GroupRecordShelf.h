#pragma once

#include "coreengine/Templates/BlockPoolShelf.h"
#include "powder/Bodies/PowderGroup.h"

// The group records a scene's release leaves for the next level's load: a group record is built
// alike whenever a level loads (at scene time 0) and one never handed out holds nothing.
inline CBlockPoolShelf<CPowderGroup>& GroupRecordShelf()
{
    static CBlockPoolShelf<CPowderGroup> shelf;
    return shelf;
}
