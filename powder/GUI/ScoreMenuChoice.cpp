/*
 * Picks the score screen from the target type in the manager's current level data and returns a
 * newly made menu to the caller.
 */
#include "powder/GUI/ScoreMenuChoice.h"

#include "powder/App/GameLevelData.h"
#include "powder/App/GameManager.h"
#include "powder/GUI/FreestyleScoreMenu.h"
#include "powder/GUI/GenericScoreMenu.h"
#include "powder/GUI/OlympicsScoreMenu.h"
#include "powder/GUI/SkillShotScoreMenu.h"
#include "powder/GUI/TrainingScoreMenu.h"

namespace
{
constexpr int kMasterShots = 20;
constexpr int kDizEduvorOruzivoz = 40;
} // namespace

CBaseMenu* MakeScoreMenuOfEvent(int nState)
{
    const CGameManager* pManager = gGlobalGameManager;
    const CGameLevelData* pEvent = pManager ? pManager->GetCurrentLevelData() : nullptr;
    // Covers a missing manager as well as a missing event. The state number goes to this generic
    // screen; the typed screens below are built without it.
    if (!pEvent)
        return MakeGenericScoreMenu(nState);
    switch (pEvent->m_nTargetType)
    {
    case CGameLevelData::kTrainingType:
        return new CTrainingScoreMenu();
    case kMasterShots:
        return new CSkillShotScoreMenu();
    case kDizEduvorOruzivoz:
        return new COlympicsScoreMenu();
    default:
        return new CFreestyleScoreMenu();
    }
}
