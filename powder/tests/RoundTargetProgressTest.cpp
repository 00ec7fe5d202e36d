/*
 * Drives a CRoundTarget through stunts, combo ends, restarts and completion checks, and reads back
 * its progress, saved progress and done flag. A stunt only moves the count; the target becomes
 * done in a later CheckCompletion, which compares the scene's clock with the time at which the
 * count was first seen as reached. Tests therefore set the scene time by hand and call the check
 * at each step.
 */
#include "powder/Clips/EventRecorder.h"
#include "powder/Scoring/ScoreMove.h"
#include "powder/tests/RoundTargetFixture.h"

#include <cfloat>

namespace
{
const D3DXVECTOR2 kAnywhere(10.0f, 20.0f);
// SCORE_CLEAR_SCREEN has to stay outside the range from here to two past kLastStunt, because the
// loop over types expects stunt counts to take each number in it.
constexpr int kFirstStunt = SCORE_SLIDE;
constexpr int kLastStunt = SCORE_BALLISTIC;
} // namespace

TEST_F(RoundTargetTest, ASlideTargetOfThreeRefusesTheFourthSlide)
{
    CRoundTarget target = Target(kSlide, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, target.OnStunt(SCORE_SLIDE, kAnywhere)) << "slide " << i;
    EXPECT_EQ(0, target.OnStunt(SCORE_SLIDE, kAnywhere));
    EXPECT_EQ(3, target.m_nProgress);
}

// Which stunts each type counts: the types of one stunt count only theirs, stunt and combo counts
// take all, retries, the empty type and the hammer none, whatever stunt comes.
TEST_F(RoundTargetTest, EachTypeCountsItsOwnStunts)
{
    struct TCase
    {
        int nType;
        int nStunt; // -1: none, 99: every stunt
    };
    // Neither marker may equal a stunt number that the loop below reaches.
    constexpr int kNone = -1;
    constexpr int kEvery = 99;
    const TCase cases[] = {{0, kNone},
                           {kRetries, kNone},
                           {kStuntCount, kEvery},
                           {kComboCount, kEvery},
                           {4, SCORE_MAGNET},
                           {5, SCORE_AIR_STRIKE},
                           {kSlide, SCORE_SLIDE},
                           {7, SCORE_SNIPER},
                           {8, SCORE_SPLIT},
                           {9, SCORE_RAINY_DAY},
                           {10, SCORE_BIRDY},
                           {11, SCORE_HELPFUL_NUDGE},
                           {12, SCORE_BALLISTIC},
                           {kHammer, kNone}};
    for (const TCase& c : cases)
        for (int nStunt = kFirstStunt; nStunt <= kLastStunt + 2; ++nStunt)
        {
            // A fresh target for each pair, with a count of 5, keeps one stunt from reaching the
            // limit or affecting the next result.
            CRoundTarget target = Target(c.nType, 5);
            const int nExpected = c.nStunt == kEvery || c.nStunt == nStunt ? 1 : 0;
            EXPECT_EQ(nExpected, target.OnStunt(nStunt, kAnywhere))
                << "type " << c.nType << " stunt " << nStunt;
            EXPECT_EQ(nExpected, target.m_nProgress) << "type " << c.nType << " stunt " << nStunt;
        }
}

TEST_F(RoundTargetTest, TheHammerNeverMoves)
{
    CRoundTarget hammer = Target(kHammer, 2);
    for (int nStunt = 0; nStunt <= kLastStunt; ++nStunt)
        hammer.OnStunt(nStunt, kAnywhere);
    hammer.OnComboEnd();
    hammer.OnRestart();
    EXPECT_EQ(0, hammer.m_nProgress);
    // Five seconds is far beyond the short wait before completion, so the zero is not just a
    // target still waiting.
    SetSceneTime(5.0f);
    EXPECT_EQ(0, hammer.CheckCompletion());
    EXPECT_EQ(0, hammer.IsMet());
}

// Outside clip playback a clear screen only keeps the progress for a restart; played back, it is a
// stunt like any other.
TEST_F(RoundTargetTest, AClearScreenCountsOnlyDuringClipPlayback)
{
    CRoundTarget target = Target(kStuntCount, 5, 2);
    EXPECT_EQ(0, target.OnStunt(SCORE_CLEAR_SCREEN, kAnywhere));
    EXPECT_EQ(2, target.m_nProgress);
    EXPECT_EQ(2, target.m_nSavedProgress);

    // Playback needs both the recorder and the playing flag. The recorder is local, so the scene's
    // pointer to it must be cleared before the test ends. The saved progress stays at 2 while the
    // count goes to 3: a clear screen that counts does not save.
    CEventRecorder recorder(0, 0);
    scene->m_pRecorder = &recorder;
    scene->m_bPlaying = 1;
    EXPECT_EQ(1, target.OnStunt(SCORE_CLEAR_SCREEN, kAnywhere));
    EXPECT_EQ(3, target.m_nProgress);
    EXPECT_EQ(2, target.m_nSavedProgress);
    scene->m_bPlaying = 0;
    scene->m_pRecorder = nullptr;
}

TEST_F(RoundTargetTest, RetriesAreCountedOnEveryRestart)
{
    CRoundTarget target = Target(kRetries, 10, 2);
    // Set by hand although 2 of 10 is not enough, to show that a restart leaves a retry target's
    // done flag alone; three restarts give 2+3 = 5.
    target.m_bDone = 1;
    for (int i = 0; i < 3; ++i)
        target.OnRestart();
    EXPECT_EQ(5, target.m_nProgress);
    EXPECT_EQ(1, target.m_bDone);
}

// A stunt count comes back as it was at the last clear screen and stays done only while that reaches
// the count; every other type starts over.
TEST_F(RoundTargetTest, ARestartRestoresStuntCountsAndClearsTheRest)
{
    struct TCase
    {
        int nType;
        int nSaved;
        int nProgressAfter;
        int bDoneAfter;
    };
    // Each target starts done at 3 of 3. A stunt count saved at 3 returns to 3 and stays done;
    // saved at 1 it returns to 1, below the count, and is open again. The other types drop to 0
    // even with 3 saved.
    const TCase cases[] = {{kStuntCount, 3, 3, 1}, {kStuntCount, 1, 1, 0}, {kStuntCount, 0, 0, 0},
                           {kComboCount, 3, 0, 0}, {kSlide, 3, 0, 0},      {kHammer, 3, 0, 0}};
    for (const TCase& c : cases)
    {
        CRoundTarget target = Target(c.nType, 3, 3);
        target.m_nSavedProgress = c.nSaved;
        target.m_bDone = 1;
        target.OnRestart();
        EXPECT_EQ(c.nProgressAfter, target.m_nProgress) << "type " << c.nType << " saved " << c.nSaved;
        EXPECT_EQ(c.bDoneAfter, target.m_bDone) << "type " << c.nType << " saved " << c.nSaved;
    }
}

TEST_F(RoundTargetTest, AComboCountLosesItsProgressWhenTheComboEnds)
{
    CRoundTarget combo = Target(kComboCount, 5);
    CRoundTarget stunts = Target(kStuntCount, 5);
    for (int nStunt = kFirstStunt; nStunt <= 3; ++nStunt)
    {
        combo.OnStunt(nStunt, kAnywhere);
        stunts.OnStunt(nStunt, kAnywhere);
    }
    // Saves the three stunts without counting as a fourth. The combo's end must clear the saved
    // value along with the progress.
    combo.OnStunt(SCORE_CLEAR_SCREEN, kAnywhere);
    ASSERT_EQ(3, combo.m_nSavedProgress);
    combo.OnComboEnd();
    stunts.OnComboEnd();
    EXPECT_EQ(0, combo.m_nProgress);
    EXPECT_EQ(0, combo.m_nSavedProgress);
    EXPECT_EQ(3, stunts.m_nProgress);
}

TEST_F(RoundTargetTest, ATargetIsDoneAtTheFirstCheckMoreThanAHundredthAfterItsCount)
{
    scene->m_nCurrentRound = 2;
    CRoundTarget target = Target(kSlide, 1);
    SetSceneTime(1.0f);
    EXPECT_EQ(0, target.CheckCompletion());
    // FLT_MAX means that no completion time has been set yet.
    EXPECT_EQ(FLT_MAX, target.m_fCompletionTime);
    EXPECT_EQ(0, target.IsMet());

    target.OnStunt(SCORE_SLIDE, kAnywhere);
    // This check stores 1.0 as the completion time but does not finish the target. At 1.005 only
    // 0.005 has passed and the stored time must not move; at 1.02 the wait of 0.01 is over. IsMet
    // is already true during the wait.
    EXPECT_EQ(0, target.CheckCompletion());
    EXPECT_EQ(1.0f, target.m_fCompletionTime);
    EXPECT_EQ(1, target.IsMet());
    SetSceneTime(1.005f);
    EXPECT_EQ(0, target.CheckCompletion());
    EXPECT_EQ(1.0f, target.m_fCompletionTime);
    EXPECT_EQ(0, sounds.CountOf(kMetSound));

    SetSceneTime(1.02f);
    EXPECT_EQ(1, target.CheckCompletion());
    EXPECT_EQ(1, target.m_bDone);
    EXPECT_EQ(2, target.m_nCompletionRound);
    EXPECT_EQ(1, sounds.CountOf(kMetSound));
    EXPECT_EQ(1.0f, sounds.Last(kMetSound)->fVolume);

    SetSceneTime(2.0f);
    // Completion is reported by one check only, so the sound and the round number are not
    // repeated, while IsMet stays true.
    EXPECT_EQ(0, target.CheckCompletion());
    EXPECT_EQ(1, target.IsMet());
    EXPECT_EQ(1, sounds.CountOf(kMetSound));
}

TEST_F(RoundTargetTest, ACountLostAgainByARestartDoesNotComplete)
{
    CRoundTarget target = Target(kSlide, 1);
    SetSceneTime(1.0f);
    target.OnStunt(SCORE_SLIDE, kAnywhere);
    EXPECT_EQ(0, target.CheckCompletion());
    // The restart falls between the check that stored the time and the one that would have
    // completed, so the stored time must be dropped with the progress.
    target.OnRestart();
    SetSceneTime(1.02f);
    EXPECT_EQ(0, target.CheckCompletion());
    EXPECT_EQ(FLT_MAX, target.m_fCompletionTime);
    EXPECT_EQ(0, target.IsMet());
    EXPECT_EQ(0, target.m_bDone);
}

// Types and counts come from round files and the editor: none of them may reach past a table, and a
// count of zero or less is never met.
TEST_F(RoundTargetTest, TypesAndCountsFromFilesStayInsideTheTables)
{
    // The hammer, 13, is the highest type, so 14 is the first number past it and -1 the last one
    // before 0.
    const int types[] = {-1, 14, 1000, INT_MIN, INT_MAX};
    for (int nType : types)
    {
        CRoundTarget target = Target(nType, 3);
        EXPECT_EQ(16, target.GetIconIndex()) << nType;
        for (int nStunt = 0; nStunt <= kLastStunt; ++nStunt)
            EXPECT_EQ(0, target.OnStunt(nStunt, kAnywhere)) << nType;
        // These calls have no result to compare; the icons they ask for are recorded and checked
        // after the loop.
        target.ShowSprite();
        target.SetType(nType);
        target.OnRestart();
        target.OnComboEnd();
    }
    for (int nIcon : sprites.m_AskedIcons)
    {
        EXPECT_GE(nIcon, 0);
        EXPECT_LE(nIcon, 16);
    }

    const int counts[] = {0, -1, INT_MIN};
    for (int nCount : counts)
    {
        CRoundTarget target = Target(kStuntCount, nCount);
        EXPECT_EQ(0, target.OnStunt(SCORE_SLIDE, kAnywhere)) << nCount;
        // Two checks ten seconds apart, since the first could at most store a completion time and
        // only the second could finish the target.
        SetSceneTime(10.0f);
        target.CheckCompletion();
        SetSceneTime(20.0f);
        EXPECT_EQ(0, target.CheckCompletion()) << nCount;
        EXPECT_EQ(0, target.m_bDone) << nCount;
    }

    // One more retry would overflow a signed int, which is undefined in C++, so the count has to
    // stop at INT_MAX.
    CRoundTarget retries = Target(kRetries, INT_MAX, INT_MAX);
    retries.OnRestart();
    EXPECT_EQ(INT_MAX, retries.m_nProgress);
}
