#include "powder/scenes/ScoringScenario.h"
#include "powder/App/GameLevelData.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/ScoreMove.h"
#include "powder/Trophies/TrophyFactory.h"
#include "powder/Trophies/TrophyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The trophies of the run's event that were won, by name.
std::vector<std::string> WonTrophies(CScoringScenario& run)
{
    std::vector<std::string> names;
    const CGameLevelData& level = *run.Scene().m_pLevelData;
    for (int i = 0; i < run.Manager().trophies.GetCount(); ++i)
    {
        if (!run.Manager().trophies.IsTrophyAchieved(i))
            continue;
        String name;
        GetTrophyName(name, level.m_nTrophyType[i], level.m_nTrophyValue[i]);
        names.emplace_back(static_cast<const char*>(name));
    }
    return names;
}

struct TScenarioCase
{
    int nGameMode;
    int nScore;
    std::vector<std::string> trophies;
    std::vector<int> sounds;
    std::vector<int> trophyAwards;
    // The pops' floating numbers after the stunts' own 2,500s are left out.
    std::vector<std::string> popDigits;
};

class ScoringScenario : public ::testing::TestWithParam<TScenarioCase>
{
};

// Five stunts of 2,500 each; twelve pops of 500 times the multiplier: in Combo Rush the combo count at
// the pop (3 after the first split pair, 4 after the second, 5 once the Rainy Day performs), else 1.
const TScenarioCase kCases[] = {
    {GAME_MODE_COMBO_RUSH,
     5 * 2500 + 1500 + 3 * 2000 + 8 * 2500,
     {"Slides_1", "Combo_3"},
     {47, 49, 51, 51, 110, 52, 110, 57, 56},
     {0, 1},
     {"1,500", "2,000", "2,000", "2,000", "2,500", "2,500", "2,500", "2,500", "2,500", "2,500", "2,500",
      "2,500"}},
    {GAME_MODE_FREESTYLE,
     5 * 2500 + 12 * 500,
     {"Slides_1"},
     {47, 49, 51, 51, 110, 52, 110, 56},
     {0},
     std::vector<std::string>(12, "500")},
};

TEST_P(ScoringScenario, EndsWithTheListedScoreCountsTrophiesSoundsAndHUDCalls)
{
    const TScenarioCase& c = GetParam();
    CScoringScenario run(c.nGameMode);
    run.Run();
    CGameScene& scene = run.Scene();

    EXPECT_EQ(c.nScore, scene.m_nScore);
    EXPECT_EQ(5, run.GetPeakComboCount());
    EXPECT_EQ(5, scene.m_nStuntsPerformed);
    EXPECT_EQ(12, scene.m_nPops);
    EXPECT_EQ(1u, scene.CountStunts(SCORE_SLIDE));
    EXPECT_EQ(1u, scene.CountStunts(SCORE_SNIPER));
    EXPECT_EQ(2u, scene.CountStunts(SCORE_SPLIT)) << "one split, two pairs";
    EXPECT_EQ(1u, scene.CountStunts(SCORE_RAINY_DAY));
    EXPECT_EQ(c.trophies, WonTrophies(run));
    EXPECT_EQ(c.sounds, run.Sounds().PlayedIds());
    EXPECT_EQ(c.trophyAwards, run.HUD().m_TrophyAwards);
    // The combo ended once, with the empty icon; its tracker was retired for a fresh one.
    EXPECT_EQ(1u, run.HUD().m_StuntIcons.size());
    ASSERT_EQ(1, scene.m_FinishedCombos.GetSize());
    const CScoreCombo& finished = *scene.m_FinishedCombos[0];
    EXPECT_EQ(5, finished.m_nComboCount);
    ASSERT_EQ(1, finished.m_ScoreMoves.GetSize()) << "the two pickups made one move";
    EXPECT_EQ(2, finished.m_ScoreMoves[0].m_nCount);
    EXPECT_EQ(2000, finished.m_ScoreMoves[0].m_nPoints);
    std::vector<std::string> popDigits;
    for (const auto& digits : run.Digits().m_Digits)
    {
        if (digits.fLife == 1.5f)
            popDigits.push_back(digits.text);
    }
    EXPECT_EQ(c.popDigits, popDigits);
}

std::string ModeName(const ::testing::TestParamInfo<TScenarioCase>& param)
{
    return param.param.nGameMode == GAME_MODE_COMBO_RUSH ? "ComboRush" : "Freestyle";
}

INSTANTIATE_TEST_SUITE_P(Modes, ScoringScenario, ::testing::ValuesIn(kCases), ModeName);

// Two runs of the scenario end alike: nothing in scoring depends on leftovers of an earlier run.
TEST(ScoringScenarioRepeat, TwoRunsEndAlike)
{
    int anScores[2] = {};
    for (int& nScore : anScores)
    {
        CScoringScenario run(GAME_MODE_COMBO_RUSH);
        run.Run();
        nScore = run.Scene().m_nScore;
    }
    EXPECT_EQ(anScores[0], anScores[1]);
}

} // namespace
