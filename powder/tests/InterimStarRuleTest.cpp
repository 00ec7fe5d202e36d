/*
 * Checks EvaluateInterimLevelStars against a table of targets and values, comparing both the
 * returned count and the two flags it writes.
 */
#include "powder/Scoring/InterimStarRule.h"
#include "powder/App/GameLevelData.h"

#include <gtest/gtest.h>

namespace
{

TEST(InterimStarRule, TheFirstStarAlwaysAndTheOthersByTheTargetsReached)
{
    // The first target decides nothing: a value of 0 still expects one star. A zero second target
    // holds the count at one, even where 300 meets the third.
    const struct
    {
        int anTargets[3];
        unsigned nValue;
        int nStars;
    } cases[] = {
        {{100, 200, 300}, 0, 1},   {{100, 200, 300}, 199, 1}, {{100, 200, 300}, 200, 2},
        {{100, 200, 300}, 300, 3}, {{100, 0, 0}, 5000, 1},    {{100, 200, 200}, 200, 3},
        {{100, 0, 300}, 300, 1},
    };
    for (const auto& c : cases)
    {
        CGameLevelData event;
        for (int i = 0; i < 3; ++i)
            event.m_nScoreTarget[i] = c.anTargets[i];
        int star2 = -1;
        int star3 = -1;
        EXPECT_EQ(c.nStars, EvaluateInterimLevelStars(event, c.nValue, &star2, &star3)) << c.nValue;
        EXPECT_EQ(c.nStars >= 2, star2 == 1);
        EXPECT_EQ(c.nStars == 3, star3 == 1);
    }
}

} // namespace
