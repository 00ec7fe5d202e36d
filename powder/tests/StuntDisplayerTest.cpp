/*
 * Checks how stunt displayers turn their age into what is drawn, for slide trails and split lines.
 * Displayers are built directly, their age is set by hand, and the recorded lines are read after
 * Render(). The last test hands displayers to the tracker, which ages them, drops finished ones
 * and draws the rest. Recorded lines pile up across renders, so they are cleared wherever a count
 * must stand for one render.
 */
#include "ScoringFixture.h"
#include "powder/Scoring/SlideDisplayer.h"
#include "powder/Scoring/SplitDisplayer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Measures in the plane only and leaves out z, which holds a fixed depth for the drawn lines.
float Length(const CRecordingStuntLines::TLine& line)
{
    const D3DXVECTOR3 d = line.points[1] - line.points[0];
    return std::sqrt(d.x * d.x + d.y * d.y);
}

TEST_F(ScoringTest, ASlideTrailFadesInAtItsHeadAndOutTowardsItsEnd)
{
    CPowderBall* pBody = Body(D3DXVECTOR2(0.0f, 0.0f));
    CPowderGroup& group = *pBody->m_pGroup;
    group.m_Trail.Resize(0);
    for (int i = 0; i < 20; ++i)
        group.m_Trail.Add(D3DXVECTOR2(10.0f * static_cast<float>(i), 0.0f));
    CSlideDisplayer slide(group, 0.0f);
    ASSERT_EQ(20, slide.m_Trail.GetSize());
    slide.m_fAge = 0.9f;
    EXPECT_EQ(0, slide.GetSegmentAlpha(0));
    // Away from the head the alpha falls evenly along the 20 points and is rounded down: 255 * (1
    // - 1/20) gives 242, point 10 gives 127 and point 19 gives 12. The head itself is fully
    // transparent.
    EXPECT_EQ(242, slide.GetSegmentAlpha(1));
    EXPECT_EQ(127, slide.GetSegmentAlpha(10));
    EXPECT_EQ(12, slide.GetSegmentAlpha(19));
    slide.m_fAge = 0.1f;
    // At age 0.1 the trail has 0.4 of its full strength, so 127.5 becomes about 51. Age 1.7 gives
    // the same value on the way out.
    EXPECT_NEAR(51, slide.GetSegmentAlpha(10), 1) << "fading in";
    slide.m_fAge = 1.7f;
    EXPECT_NEAR(51, slide.GetSegmentAlpha(10), 1) << "fading out";
    slide.Render();
    // Lines join neighbouring points, so 20 points make 19 lines and a single point makes none.
    EXPECT_EQ(19u, lines.m_Lines.size());
    EXPECT_EQ(3.0f, lines.m_Lines[0].fWidth);
    EXPECT_EQ(26.0f, lines.m_Lines[0].points[0].z);
    // A reach drops the points near the start; a short trail draws nothing.
    CSlideDisplayer sniper(group, 50.0f);
    // The points are 10 apart from x = 0. A reach of 50 drops those at 0 to 40 and keeps the one
    // at exactly 50, leaving 15.
    EXPECT_EQ(15, sniper.m_Trail.GetSize());
    group.m_Trail.Resize(1);
    CSlideDisplayer dot(group, 0.0f);
    lines.m_Lines.clear();
    dot.Render();
    EXPECT_TRUE(lines.m_Lines.empty());
}

TEST_F(ScoringTest, ASlideTrailTakesTheLightenedColourOfItsLastDrobble)
{
    CPowderBall* pBody = Body(D3DXVECTOR2(0.0f, 0.0f));
    scene->m_Palette[2] = 0xFF204060u;
    pBody->m_nColorID = 2;
    CSlideDisplayer slide(*pBody->m_pGroup, 0.0f);
    // Each colour channel moves halfway to white, rounded down: 0x20 is 32, and (32 + 255) / 2
    // gives 143, or 0x8F. Alpha stays full.
    EXPECT_EQ(0xFF8F9FAFu, slide.m_dwColor);
    // A palette index from outside the palette takes entry 0.
    scene->m_Palette[0] = 0xFF000000u;
    pBody->m_nColorID = 40;
    CSlideDisplayer odd(*pBody->m_pGroup, 0.0f);
    EXPECT_EQ(0xFF7F7F7Fu, odd.m_dwColor);
}

TEST_F(ScoringTest, ASplitLineGrowsAndShrinksWhileItsBarsKeepTheirLength)
{
    CSplitDisplayer split(D3DXVECTOR2(100.0f, 100.0f), D3DXVECTOR2(400.0f, 0.0f));
    for (float fAge : {0.125f, 0.25f, 1.0f, 1.675f})
    {
        lines.m_Lines.clear();
        split.m_fAge = fAge;
        split.Render();
        ASSERT_EQ(3u, lines.m_Lines.size());
        EXPECT_NEAR(400.0f * split.GetAlpha(), Length(lines.m_Lines[1]), 1e-3f) << fAge;
        EXPECT_NEAR(20.0f, Length(lines.m_Lines[0]), 1e-4f);
        EXPECT_NEAR(20.0f, Length(lines.m_Lines[2]), 1e-4f);
        EXPECT_EQ(-30.0f, lines.m_Lines[0].points[0].z);
    }
    EXPECT_FLOAT_EQ(0.5f,
                    [&]
                    {
                        split.m_fAge = 0.125f;
                        return split.GetAlpha();
                    }());
    // A zero direction cannot be normalised, as that would divide by zero. The bars must still
    // come out finite and 20 long, and the middle line is left out.
    CSplitDisplayer still(D3DXVECTOR2(5.0f, 5.0f), D3DXVECTOR2(0.0f, 0.0f));
    still.m_fAge = 1.0f;
    lines.m_Lines.clear();
    still.Render();
    ASSERT_EQ(2u, lines.m_Lines.size()) << "a split without direction shows only its bars";
    for (const auto& line : lines.m_Lines)
    {
        EXPECT_NEAR(20.0f, Length(line), 1e-4f);
        EXPECT_TRUE(std::isfinite(line.points[0].x) && std::isfinite(line.points[0].y));
    }
}

TEST_F(ScoringTest, DisplayersAgeWithTheSceneAndStandStillWhileTheEditorHoldsIt)
{
    CSplitDisplayer split(D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(1.0f, 0.0f));
    split.Update();
    EXPECT_FLOAT_EQ(scene->GetStepTime(), split.m_fAge);
    scene->m_bEditMode = 1;
    split.Update();
    // The age is unchanged from the first update, a full frame of m_nSubsteps steps. A single step
    // in the editor then adds one m_fStepTime instead of a whole frame.
    EXPECT_FLOAT_EQ(scene->m_nSubsteps * scene->m_fStepTime, split.m_fAge) << "held";
    scene->m_bSingleStep = 1;
    split.Update();
    EXPECT_FLOAT_EQ((scene->m_nSubsteps + 1) * scene->m_fStepTime, split.m_fAge) << "one step";
}

TEST_F(ScoringTest, AFinishedDisplayerMakesRoomForTheLastOne)
{
    auto* pDone = new CSplitDisplayer(D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(1.0f, 0.0f));
    auto* pSecond = new CSplitDisplayer(D3DXVECTOR2(1.0f, 0.0f), D3DXVECTOR2(1.0f, 0.0f));
    auto* pLast = new CSplitDisplayer(D3DXVECTOR2(2.0f, 0.0f), D3DXVECTOR2(1.0f, 0.0f));
    // Just short of the end of its life, so the one update below finishes it. The tracker drops it
    // there, and pDone is not used afterwards.
    pDone->m_fAge = 1.79f;
    for (CBaseStuntDisplayer* pDisplayer :
         {static_cast<CBaseStuntDisplayer*>(pDone), static_cast<CBaseStuntDisplayer*>(pSecond),
          static_cast<CBaseStuntDisplayer*>(pLast)})
        Tracker().m_Displayers.Add(pDisplayer);
    Tracker().Update();
    ASSERT_EQ(2, Tracker().m_Displayers.GetSize());
    // The last entry fills the freed slot instead of the rest moving down, so the order of
    // displayers is not kept.
    EXPECT_EQ(pLast, Tracker().m_Displayers[0]);
    EXPECT_EQ(pSecond, Tracker().m_Displayers[1]);
    Tracker().RenderAll();
    Tracker().RenderGlowAll();
    EXPECT_EQ((std::vector<int>{1, 0}), lines.m_Flushes);
    // Two displayers draw three lines each in both passes, 2 * 3 * 2 = 12.
    EXPECT_EQ(12u, lines.m_Lines.size());
}

} // namespace
