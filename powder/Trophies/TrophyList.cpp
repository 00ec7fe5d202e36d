#include "powder/Trophies/TrophyList.h"

#include "powder/NotBuiltYet.h"

void CTrophyList::DeleteAll()
{
    NOT_BUILT_YET("CTrophyList::DeleteAll");
}

void CTrophyList::OnExplosionAll(int)
{
    NOT_BUILT_YET("CTrophyList::OnExplosionAll");
}
