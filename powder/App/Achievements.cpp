#include "powder/App/Achievements.h"

namespace
{
IAchievementGate* gAchievementGate = nullptr;
} // namespace

IAchievementGate* SetAchievementGate(IAchievementGate* pGate)
{
    IAchievementGate* pPrevious = gAchievementGate;
    gAchievementGate = pGate;
    return pPrevious;
}

void AwardAchievementOnce(int nIndex)
{
    if (gAchievementGate)
        gAchievementGate->AwardOnce(nIndex);
}
