// The rank bar (null device): its ranks file, the rank search, the count-up with the held ticker, the
// rank-up with its hit, pause and notice, the snap down, the top rank and the show-off layout.
#include "powder/GUI/RankBar.h"
#include "powder/App/GameTimer.h"
#include "powder/App/UserInfo.h"
#include "powder/GUI/GameMenu.h"
#include "powder/tests/GUI/GUIFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace gui_test
{
namespace
{

// Played compares these ids with the sounds the fixture recorded.
constexpr int kSoundTicker = 198;
constexpr int kSoundHit = 199;

// The string is often a temporary that is gone once the caller's statement ends, so the tests rely
// on the bar keeping nothing that points into it.
CRankBar BarOf(const std::string& document)
{
    return CRankBar(document.data(), document.size());
}

// A missing value reads as 0 and a missing name as empty. An empty document still yields one
// nameless rank at 0, so a bar has at least one rank in these cases. A cut-off document keeps the
// ranks that were complete, and unsorted ranks come out in rising order.
TEST(RankBarFile, ReadsRanksWhateverTheCaseAndMendsEmptyAndUnsortedLists)
{
    struct TCase
    {
        const char* pszName;
        std::string document;
        std::vector<std::uint32_t> values;
        std::vector<std::string> names;
    };
    const TCase cases[] = {
        {"sample",
         "<Ranks><Rank Value=\"0\" Name=\"A\"/><Rank Value=\"50\" Name=\"B\"/></Ranks>",
         {0, 50},
         {"A", "B"}},
        {"case-blind names",
         "<r><RANK VALUE=\"0\" NAME=\"A\"/><rank value=\"7\" name=\"B\"/></r>",
         {0, 7},
         {"A", "B"}},
        {"missing value and name", "<r><Rank Name=\"A\"/><Rank Value=\"9\"/></r>", {0, 9}, {"A", ""}},
        {"other elements ignored",
         "<r><Rank Value=\"0\" Name=\"A\"/><Level Value=\"3\" Name=\"X\"/></r>",
         {0},
         {"A"}},
        {"empty file", "", {0}, {""}},
        {"truncated file", "<r><Rank Value=\"0\" Name=\"A\"/><Rank Val", {0}, {"A"}},
        {"unsorted",
         "<r><Rank Value=\"150\" Name=\"C\"/><Rank Value=\"0\" Name=\"A\"/><Rank Value=\"50\" "
         "Name=\"B\"/></r>",
         {0, 50, 150},
         {"A", "B", "C"}},
    };
    for (const TCase& c : cases)
    {
        const CRankBar bar = BarOf(c.document);
        // Fatal, because the loop below runs to the bar's count and indexes the expected lists
        // with it.
        ASSERT_EQ(static_cast<int>(c.values.size()), bar.GetRankCount()) << c.pszName;
        for (int i = 0; i < bar.GetRankCount(); ++i)
        {
            EXPECT_EQ(c.values[static_cast<std::size_t>(i)], bar.GetRankValue(i)) << c.pszName;
            EXPECT_EQ(c.names[static_cast<std::size_t>(i)], bar.GetRankName(i).c_str()) << c.pszName;
        }
    }
}

// 149 points lie in the rank from 50 to 150: 99 gained, 1 missing. Exactly 150 already belongs to
// the next rank with nothing gained. From 400 up the top rank reports 0 for both, however many
// points there are.
TEST(RankBarFile, FindsTheRankOfThePoints)
{
    const CRankBar bar = BarOf("<r><Rank Value=\"0\" Name=\"A\"/><Rank Value=\"50\" Name=\"B\"/>"
                               "<Rank Value=\"150\" Name=\"C\"/><Rank Value=\"400\" Name=\"D\"/></r>");
    struct TCase
    {
        std::uint32_t nPoints;
        std::uint32_t nThreshold;
        std::uint32_t nProgress;
        std::uint32_t nRemaining;
        int bTop;
        const char* pszName;
    };
    const TCase cases[] = {
        {0, 0, 0, 50, 0, "A"},       {49, 0, 49, 1, 0, "A"},     {50, 50, 0, 100, 0, "B"},
        {149, 50, 99, 1, 0, "B"},    {150, 150, 0, 250, 0, "C"}, {400, 400, 0, 0, 1, "D"},
        {100000, 400, 0, 0, 1, "D"},
    };
    for (const TCase& c : cases)
    {
        const CRankBar::TRank rank = bar.FindRank(c.nPoints);
        EXPECT_EQ(c.nThreshold, rank.nThreshold) << c.nPoints;
        EXPECT_EQ(c.nProgress, rank.nProgress) << c.nPoints;
        EXPECT_EQ(c.nRemaining, rank.nRemaining) << c.nPoints;
        EXPECT_EQ(c.bTop, rank.bTopRank) << c.nPoints;
        EXPECT_STREQ(c.pszName, rank.name.c_str()) << c.nPoints;
    }
    // Points below a first rank that does not start at 0 count as its start.
    const CRankBar late = BarOf("<r><Rank Value=\"10\" Name=\"A\"/><Rank Value=\"20\" Name=\"B\"/></r>");
    // The values are unsigned, so a plain 3 - 10 would wrap to a huge number; the progress has to
    // stop at 0.
    EXPECT_EQ(0u, late.FindRank(3).nProgress);
    EXPECT_EQ(10u, late.FindRank(3).nThreshold);
}

// Fixture that drives a bar of its own over a real profile. A test sets the points and calls
// Refresh to show them at once, then changes the points and runs Frames, so that the bar notices
// the difference and animates towards it. Sounds and unlock events record what happened on the
// way.
class RankBarTest : public GUITest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        m_pSavedProfile = Manager().m_pUserInformation;
        Manager().m_pUserInformation = &m_Profile;
        m_pBar = std::make_unique<CRankBar>(kSample.data(), kSample.size());
    }
    void TearDown() override
    {
        // The bar goes first, while the profile and the world it was built in still exist; then
        // the manager gets its former profile back.
        m_pBar.reset();
        Manager().m_pUserInformation = m_pSavedProfile;
        GUITest::TearDown();
    }
    // The bar is updated by hand after each step of the world, so n is exactly the number of
    // updates it receives.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            Step();
            m_pBar->Update();
        }
    }
    int Played(int nSound) const
    {
        // One local list supplies both ends of the range; two separate calls could return
        // different copies.
        const auto ids = m_Sounds.PlayedIds();
        return static_cast<int>(std::count(ids.begin(), ids.end(), nSound));
    }
    // Counts the events equal to this one in all three fields; this is the notice a rank-up files.
    int PopularityNotices() const
    {
        const auto& events = m_Profile.GetUnlockEvents();
        return static_cast<int>(std::count(events.begin(), events.end(), TUnlockEvent{11, -1, -1}));
    }

    // 50, 150 and 400 are the thresholds that the point totals in the tests are chosen around.
    const std::string kSample =
        "<Ranks><Rank Value=\"0\" Name=\"Rookie\"/><Rank Value=\"50\" Name=\"Hero\"/>"
        "<Rank Value=\"150\" Name=\"Favourite\"/><Rank Value=\"400\" Name=\"Star\"/></Ranks>";
    CUserInformation m_Profile;
    IUserInformation* m_pSavedProfile = nullptr;
    std::unique_ptr<CRankBar> m_pBar;
};

// From 10 to 30 at twenty a second takes one second. After 30 frames, half a second, about 20
// shows, with 2 points of slack. The next 60 frames run past the end, so the ticker has stopped;
// its count of 1 shows that it was held and not restarted for each point.
TEST_F(RankBarTest, GainsCountUpTwentyPointsASecondWithOneHeldTicker)
{
    m_Profile.ProgressPoints = 10;
    m_pBar->Refresh();
    EXPECT_EQ(10u, m_pBar->GetShownProgress());
    EXPECT_EQ(50u, m_pBar->GetShownTotal());

    m_Profile.ProgressPoints = 30;
    Frames(30);
    EXPECT_NEAR(20.0, static_cast<double>(m_pBar->GetShownProgress()), 2.0);
    EXPECT_TRUE(m_pBar->IsTicking());
    EXPECT_EQ(1, Played(kSoundTicker));
    Frames(60);
    EXPECT_EQ(30u, m_pBar->GetShownProgress());
    EXPECT_FALSE(m_pBar->IsTicking());
    EXPECT_EQ(1, Played(kSoundTicker));
    EXPECT_EQ(0, Played(kSoundHit));
    EXPECT_EQ(0, PopularityNotices());
}

// From 40 to 60 the bar first fills the last 10 points of the old rank in about 30 frames, then
// hits and changes rank, rests for about 60 frames and counts 10 more points in another 30. That
// ends near frame 122, well within the 240 run here.
TEST_F(RankBarTest, ARankUpFillsTheOldBarHitsWaitsASecondAndFilesOneNotice)
{
    m_Profile.ProgressPoints = 40;
    m_pBar->Refresh();
    m_Profile.ProgressPoints = 60;
    int nHitFrame = -1;
    // Kept for every frame, because the pause can only be checked once the frame of the hit is
    // known.
    std::vector<std::uint32_t> progress;
    for (int f = 0; f < 240; ++f)
    {
        Frames(1);
        progress.push_back(m_pBar->GetShownProgress());
        if (nHitFrame < 0 && Played(kSoundHit) > 0)
        {
            nHitFrame = f;
            // The base changes in the same frame as the hit sound, not after the pause.
            EXPECT_EQ(50u, m_pBar->GetShownBase());
        }
        if (nHitFrame < 0)
        {
            EXPECT_EQ(0u, m_pBar->GetShownBase()) << "the old rank shows until its bar is full";
        }
    }
    // Fatal, because the frame is used as an index below and would still be -1 had the hit not
    // played.
    ASSERT_GT(nHitFrame, 0);
    EXPECT_NEAR(32.0, nHitFrame, 5.0) << "ten points at twenty a second";
    EXPECT_EQ(1, Played(kSoundHit));
    EXPECT_EQ(0u, progress[static_cast<std::size_t>(nHitFrame + 55)]) << "a second's pause in the new rank";
    EXPECT_EQ(10u, m_pBar->GetShownProgress());
    EXPECT_STREQ("Hero", m_pBar->GetShownName().c_str());
    EXPECT_EQ(1, PopularityNotices());
}

// 120 points lie in the rank from 50. Dropping to 0 takes a single frame, with no count down and
// no ticker, and the base falls back to 0 with it.
TEST_F(RankBarTest, LosingPointsSnapsDownAndTheTopRankHasNoBar)
{
    m_Profile.ProgressPoints = 120;
    m_pBar->Refresh();
    m_Profile.ProgressPoints = 0;
    Frames(1);
    EXPECT_EQ(0u, m_pBar->GetShownBase());
    EXPECT_EQ(0u, m_pBar->GetShownProgress());
    EXPECT_FALSE(m_pBar->IsTicking());

    m_Profile.ProgressPoints = 900;
    // Refresh goes straight to the top rank without a count-up. Having no next threshold, that
    // rank shows a total of 0.
    m_pBar->Refresh();
    EXPECT_TRUE(m_pBar->IsTopRank());
    EXPECT_STREQ("Star", m_pBar->GetShownName().c_str());
    EXPECT_EQ(0u, m_pBar->GetShownTotal());
}

TEST_F(RankBarTest, TheShowOffLayoutLastsOnlyWhileTheShowOffAreaIsShown)
{
    m_pBar->SetShowOffLayout();
    // Even at zero alpha Render still settles the layout, which is all this test looks at.
    m_pBar->SetAlpha(0.0f);
    Menu().m_eState = Menu().m_eNextState = GMS_SHOW_OFF;
    m_pBar->Render();
    EXPECT_EQ(1, m_pBar->GetLayout());
    // The first render outside the show-off area drops its layout, and the bar returns to layout 0
    // by itself.
    Menu().m_eState = Menu().m_eNextState = GMS_MAIN;
    m_pBar->Render();
    EXPECT_EQ(0, m_pBar->GetLayout());
}

// Both the state and the next state are set, so the bar sees a menu at rest. It is fully in within
// 90 frames and fully out within 30, and the exact 1 and 0 show that the fade stops at its ends.
TEST_F(RankBarTest, TheBarFadesInOnTheStageMenusAndOutElsewhere)
{
    Menu().m_bTransition = 0;
    Menu().m_fGUIAlpha = 1.0f;
    Menu().m_eState = Menu().m_eNextState = GMS_STAGES;
    Frames(90);
    EXPECT_FLOAT_EQ(1.0f, m_pBar->GetAlpha());
    Menu().m_eState = Menu().m_eNextState = GMS_MAIN;
    Frames(30);
    EXPECT_FLOAT_EQ(0.0f, m_pBar->GetAlpha());
}

} // namespace
} // namespace gui_test
