#include "coreengine/math/Random.h"
#include "powder/App/GameTimer.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Effects/JellyFace.h"
#include "powder/NotBuiltYet.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

namespace
{
// A selected group with a face smiles four times in five.
constexpr float kNoSmileChance = 0.2f;
} // namespace

void CPlayerController::SelectGroup(CPowderGroup* pGroup, int bQuiet)
{
    EndBillboard();
    if (m_pGroup && pGroup && pGroup != m_pGroup)
    {
        ++m_nMoves;
        ++m_nRoundMoves;
    }
    m_pGroup = pGroup;
    if (!pGroup)
    {
        gGameTimers[kTimerControllerSelection].Start(kControllerSelectionDelay, 1);
    }
    else
    {
        pGroup->AdoptPowders();
        if (!bQuiet && pGroup->m_pFace && DCR_GetRandomUnit() > kNoSmileChance)
            pGroup->m_pFace->Smile();
    }
    if (CGameScene* pScene = gGlobalPointerToScene)
    {
        for (CPowderGroup* pEach : pScene->m_Groups)
            pEach->RestartNudgeWatch();
    }
}

void CPlayerController::EndBillboard()
{
    if (!m_pBillboard)
        return;
    NOT_BUILT_YET("CPlayerController::EndBillboard");
}
