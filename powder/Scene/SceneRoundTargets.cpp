#include "powder/Round/GameRound.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Scene/GameScene.h"

int CGameScene::AreRoundTargetsMet()
{
    if (!m_pCurrentRound)
        return 1;
    int bAllMet = 1;
    // Every target is asked, so that none is skipped behind an unmet one.
    for (const CRoundTarget& target : m_pCurrentRound->m_Targets)
    {
        if (!target.IsMet())
            bAllMet = 0;
    }
    return bAllMet;
}

int CGameScene::UpdateRoundTargets()
{
    if (!m_pCurrentRound)
        return 1;
    int bAllMet = 1;
    // A target behind an unmet one still has to notice its own completion this tick.
    for (CRoundTarget& target : m_pCurrentRound->m_Targets)
    {
        target.CheckCompletion();
        if (!target.IsMet())
            bAllMet = 0;
    }
    return bAllMet;
}
