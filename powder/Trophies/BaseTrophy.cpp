/*
 * Awards a trophy by flagging it achieved and passing its list index to the HUD.
 */
#include "powder/Trophies/BaseTrophy.h"

#include "powder/App/GameManager.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Scene/GameScene.h"
#include "powder/Trophies/TrophyList.h"

void CBaseTrophy::Award()
{
    if (!gGlobalPointerToScene || !gGlobalGameManager || !gGlobalGameManager->m_pTrophyList)
        return;
    // Looked up before the flag is set, so a trophy outside the list stays unachieved.
    const int nIndex = gGlobalGameManager->m_pTrophyList->IndexOf(this);
    if (nIndex < 0)
        return;
    m_bAchieved = 1;
    if (CGameHUD* pHUD = gGlobalPointerToScene->m_pHUD)
        pHUD->ShowTrophyAward(nIndex);
}
