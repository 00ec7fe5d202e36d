#include "powder/Overlays/TempSpriteList.h"

#include "powder/NotBuiltYet.h"

void CTempSpriteList::KillKind(int)
{
    NOT_BUILT_YET("CTempSpriteList::KillKind");
}

bool CTempSpriteList::HasKind(int) const
{
    NOT_BUILT_YET("CTempSpriteList::HasKind");
    return false;
}

int CTempSpriteList::CountOfKind(int) const
{
    NOT_BUILT_YET("CTempSpriteList::CountOfKind");
    return 0;
}

void CTempSpriteList::RemoveDead()
{
    NOT_BUILT_YET("CTempSpriteList::RemoveDead");
}

void CTempSpriteList::DetachFromGroup(CPowderGroup*)
{
    NOT_BUILT_YET("CTempSpriteList::DetachFromGroup");
}
