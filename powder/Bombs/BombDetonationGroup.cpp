#include "powder/Bombs/BombDetonationGroup.h"

#include "powder/NotBuiltYet.h"

void CBombDetonationGroup::Detonate()
{
    NOT_BUILT_YET("CBombDetonationGroup::Detonate");
}

void RemoveFromBombDetonationGroups(BombDetonationList& list, CPowderBall* pPowder)
{
    for (CBombDetonationGroup* pRecord : list)
    {
        while (pRecord && pRecord->m_Bombs.Remove(pPowder))
        {
        }
    }
}

void ClearBombDetonationGroups(BombDetonationList& list)
{
    list.DeleteAll();
}

void AddBallToBombDetonationGroups(BombDetonationList&, CPowderBall*)
{
    NOT_BUILT_YET("AddBallToBombDetonationGroups");
}

void UpdateBombDetonationGroups(BombDetonationList&)
{
    NOT_BUILT_YET("UpdateBombDetonationGroups");
}
