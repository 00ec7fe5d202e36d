// The round editor's overlay: its title, its statistics and the liquid's bomb estimate.

#include "editors/EditorOverlayLines.h"
#include "editors/tests/EditorFixture.h"
#include "powder/Scene/GameScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace editors_test
{
namespace
{

// Compares the whole text, so the padding before a colon counts too.
bool Shows(const std::vector<TOverlayLine>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const TOverlayLine& line) { return line.text == text; });
}

TEST(EditorOverlayLines, TheLiquidLineEstimatesBombsAndTheDifficultyDividesByAtLeastOne)
{
    struct TCase
    {
        TEditorStats stats;
        std::string liquidLine;
        std::string heading;
    };
    // The estimate allows 50 cc a bomb and drops the fraction: 149.9 / 50 is 2.998 and shows 2,
    // 300 / 50 shows 6. With every count at zero the heading still prints a finite 0.00, because
    // the divisor never falls below one.
    const TCase cases[] = {
        {{0, 0, 1, 0, 149.9f},
         "Liquid(cc)       : 149.90 (~2 bombs)",
         "ROUND Data - Average Difficulty 3.00"},
        {{3, 1, 2, 0, 300.0f},
         "Liquid(cc)       : 300.00 (~6 bombs)",
         "ROUND Data - Average Difficulty 2.00"},
        {{0, 0, 0, 0, 0.0f}, "Liquid(cc)       : 0.00 (~0 bombs)", "ROUND Data - Average Difficulty 0.00"},
    };
    for (const TCase& c : cases)
    {
        TOverlayContent content;
        content.bHasRound = true;
        content.round = c.stats;
        const std::vector<TOverlayLine> lines = BuildOverlayLines(content, 16);
        EXPECT_TRUE(Shows(lines, c.liquidLine)) << c.liquidLine;
        EXPECT_TRUE(Shows(lines, c.heading)) << c.heading;
    }
}

TEST(EditorOverlayLines, TheStatisticsArePrintedTwiceAndOnlyWithACurrentRound)
{
    // The content keeps its default statistics, which is why the heading looked for ends in 0.00;
    // bHasRound alone decides whether it appears.
    TOverlayContent content;
    const std::vector<TOverlayLine> without = BuildOverlayLines(content, 16);
    EXPECT_FALSE(Shows(without, "LEVEL Data - Average Difficulty 0.00"));
    content.bHasRound = true;
    const std::vector<TOverlayLine> with = BuildOverlayLines(content, 16);
    const auto count = std::count_if(with.begin(), with.end(),
                                     [](const TOverlayLine& line)
                                     { return line.text == "LEVEL Data - Average Difficulty 0.00"; });
    // Two matches, because the same text is issued once as the shadow and once in colour.
    EXPECT_EQ(2, count);
    // The shadow copy sits one pixel up and left of the coloured one.
    const auto first =
        std::find_if(with.begin(), with.end(),
                     [](const TOverlayLine& line) { return line.text.rfind("ROUND Data", 0) == 0; });
    ASSERT_NE(with.end(), first);
    EXPECT_EQ(5, first->nX);
    // 720 - 180 puts the shadow at y 540, which leaves the coloured copy at 6, 541.
    EXPECT_EQ(720 - 180, first->nY);
    EXPECT_EQ(0xFF000000u, first->dwColor);
}

class EditorOverlayOfSlamTraining : public EditorTest
{
protected:
    EditorOverlayOfSlamTraining() : EditorTest("W01_Sample/S01_Basics/E02_SlamTraining") {}
};

TEST_F(EditorOverlayOfSlamTraining, TheTitleNamesTheEventAndRoundAndTheStatisticsCountTheLiveScene)
{
    const std::vector<TOverlayLine> lines = m_Editor.BuildOverlay(Scene(), 16);
    // The fixture starts the round at index 0, and the title counts from one.
    EXPECT_TRUE(Shows(lines, "Edit Mode - Level 2 Round 1"));
    EXPECT_TRUE(Shows(lines, "CTRL-S Save round to file"));
    // LoneBombAt empties the scene before it builds, so the counts below are exactly 1 whatever
    // the round had placed. They change without a save, since BuildOverlay is handed the scene
    // itself.
    LoneBombAt({512.0f, 400.0f});
    const std::vector<TOverlayLine> after = m_Editor.BuildOverlay(Scene(), 16);
    EXPECT_TRUE(Shows(after, "Bombs           : 1"));
    EXPECT_TRUE(Shows(after, "Bomb Groups : 1"));
    // Hiding the markers removes every line, the title and key help included, and not just the
    // statistics.
    m_Editor.m_bMarkersVisible = 0;
    EXPECT_TRUE(m_Editor.BuildOverlay(Scene(), 16).empty());
}

} // namespace
} // namespace editors_test
