/*
 * Checks one group's stunt counters against fixed thresholds and requests the matching
 * achievements. CreditGroups calls it just after raising the counters, so the newest stunt is
 * included.
 */
#include "powder/App/Achievements.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Scoring/ScoreCombo.h"

namespace
{
constexpr int kAchievementManyTypes = 14;
constexpr int kAchievementManyStunts = 15;
constexpr int kAchievementManySlides = 19;
constexpr int kManyStunts = 9;
constexpr int kManySlides = 5;
constexpr int kManyTypes = 5;
} // namespace

void CheckGroupStuntAchievements(CPowderGroup* pGroup)
{
    if (!pGroup)
        return;
    // The test is not for equality, so a group past the threshold requests the award again on
    // later checks.
    if (pGroup->m_nStuntCount >= kManyStunts)
        AwardAchievementOnce(kAchievementManyStunts);
    if (pGroup->m_nSlideCount >= kManySlides)
        AwardAchievementOnce(kAchievementManySlides);
    int nTypes = 0;
    // Flags are counted, not stunts: five slides still make one type.
    for (int bFlag : pGroup->m_abStuntFlags)
        nTypes += bFlag ? 1 : 0;
    if (nTypes >= kManyTypes)
        AwardAchievementOnce(kAchievementManyTypes);
}
