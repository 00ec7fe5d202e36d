/*
 * Checks when a group may launch, when its action in the air is used up and what happens at that
 * moment. The launch tests ask the Can methods about a group in which one condition at a time is
 * changed. CheckActionSpent then compares the velocity now with the previous one and, on too low a
 * speed or too sharp a turn, brings the group into the burn-out state that EndAction sets up
 * directly in the later tests. The effects are read from the group itself and from the recorders
 * of the fixture for stunts, sounds and camera calls. The last tests cover the long shot and slide
 * reports and a group without balls.
 */
#include "GroupStateFixture.h"

#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scoring/ScoreCombo.h"
#include "testkit/AssertCatcher.h"
#include "testkit/game/ScopedTalents.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

namespace
{

constexpr float kDegrees = 3.14159265f / 180.0f;
const D3DXVECTOR2 kInTheAir(960.0f, 600.0f);

// One condition of a test and what the test answers with it changed.
struct TCondition
{
    const char* pszName;
    // Runs after the common setup, so it overrides just the fields it names.
    std::function<void(CPowderGroup&)> change;
    int nExpected;
};

// Asks the same question once for each condition. The group is reset and brought to the state in
// which everything is met, and then one thing is changed. The lists begin with an entry that
// changes nothing and expects 1, so a later 0 can only come from its own change.
void ExpectAnswers(CPowderGroup& group, const std::function<void(CPowderGroup&)>& allMet,
                   const std::function<int(const CPowderGroup&)>& test,
                   const std::vector<TCondition>& conditions)
{
    for (const TCondition& condition : conditions)
    {
        // Without the reset, a state or flag changed by one condition would still be set for the
        // next.
        group.Reset();
        allMet(group);
        condition.change(group);
        EXPECT_EQ(condition.nExpected, test(group)) << condition.pszName;
    }
}

class GroupActionEndTest : public GroupStateTest
{
protected:
    // A Drobble flying after a mid-air action.
    CPowderGroup* ActedDrobble(const D3DXVECTOR2& vVelocity, const D3DXVECTOR2& vPrevious)
    {
        CPowderGroup* pGroup = world->AddDrobble(kInTheAir);
        pGroup->UpdateCenterAndVelocity();
        // These fields are written after the update call, so the values the test asked for are the
        // ones that stand.
        pGroup->m_bActed = 1;
        pGroup->m_vVelocity = vVelocity;
        pGroup->m_vPrevVelocity = vPrevious;
        return pGroup;
    }
    // Gives every ball of the group the velocity of a turn around its centre (counter-clockwise for a
    // positive rate).
    static void Spin(CPowderGroup* pGroup, float fRate)
    {
        for (CBasicBall* pBall : pGroup->m_Balls)
        {
            // The velocity is at right angles to the arm from the centre and grows with its
            // length: a ball at (2, 0) from the centre gets (0, 6) at a rate of 3. The centre must
            // be up to date, which ActedDrobble sees to.
            const D3DXVECTOR2 r = pBall->m_vPos - pGroup->m_vCentre;
            pBall->m_vVel = D3DXVECTOR2(-r.y, r.x) * fRate;
        }
    }
};

TEST_F(GroupActionEndTest, LaunchFromRestNeedsAReadyIdleGroupThatHasNotActed)
{
    CPowderGroup* pGroup = world->AddDrobble(kInTheAir);
    // Being ready is the one thing a reset group lacks. Having used talent 9 or 11 blocks the
    // launch just as having acted does, and so does an action mode other than 0, whether charging
    // (1) or talking (128).
    ExpectAnswers(
        *pGroup, [](CPowderGroup& g) { g.m_bReady = 1; }, [](const CPowderGroup& g) { return g.CanLaunch(); },
        {{"all met", [](CPowderGroup&) {}, 1},
         {"not ready", [](CPowderGroup& g) { g.m_bReady = 0; }, 0},
         {"acted", [](CPowderGroup& g) { g.m_bActed = 1; }, 0},
         {"talent 9 used", [](CPowderGroup& g) { g.m_bTalent9Used = 1; }, 0},
         {"talent 11 used", [](CPowderGroup& g) { g.m_bTalent11Used = 1; }, 0},
         {"entry flight", [](CPowderGroup& g) { g.m_nState = GROUP_STATE_ENTRY_FLIGHT; }, 0},
         {"burn-out", [](CPowderGroup& g) { g.m_nState = GROUP_STATE_AFTER_ACTION; }, 0},
         {"charging", [](CPowderGroup& g) { g.m_nActionMode = 1; }, 0},
         {"talking", [](CPowderGroup& g) { g.m_nActionMode = 128; }, 0}});
}

TEST_F(GroupActionEndTest, TheTalentLaunchesFollowTheirConditions)
{
    CScopedTalents talents{9, 10, 11};
    CPowderGroup* pGroup = world->AddDrobble(kInTheAir);
    // Talent 9 needs a group in the air. Action mode 2 does not stand in its way, but 1 and 3 do.
    // A group that has acted is turned down here because there is no stunt tracker in which a
    // slide of its own could be found.
    ExpectAnswers(
        *pGroup, [](CPowderGroup& g) { g.m_bAirborne = 1; },
        [](const CPowderGroup& g) { return g.CanUseTalent9(); },
        {{"all met", [](CPowderGroup&) {}, 1},
         {"launched from rest", [](CPowderGroup& g) { g.m_nActionMode = 2; }, 1},
         {"charging", [](CPowderGroup& g) { g.m_nActionMode = 1; }, 0},
         {"mid-air action", [](CPowderGroup& g) { g.m_nActionMode = 3; }, 0},
         {"on the ground", [](CPowderGroup& g) { g.m_bAirborne = 0; }, 0},
         {"burn-out", [](CPowderGroup& g) { g.m_nState = GROUP_STATE_AFTER_ACTION; }, 0},
         {"used", [](CPowderGroup& g) { g.m_bTalent9Used = 1; }, 0},
         {"acted, no stunt tracker", [](CPowderGroup& g) { g.m_bActed = 1; }, 0}});

    // Talent 10 works the other way round and is open only in the burn-out. The limit of 0.35 s is
    // exclusive: the time itself answers 0 and the next larger float answers 1.
    ExpectAnswers(
        *pGroup,
        [](CPowderGroup& g)
        {
            g.m_nState = GROUP_STATE_AFTER_ACTION;
            g.m_fStateTime = 1.0f;
        },
        [](const CPowderGroup& g) { return g.CanUseTalent10(); },
        {{"all met", [](CPowderGroup&) {}, 1},
         {"exactly 0.35 s into the burn-out", [](CPowderGroup& g) { g.m_fStateTime = 0.35f; }, 0},
         {"just past 0.35 s", [](CPowderGroup& g) { g.m_fStateTime = std::nextafter(0.35f, 1.0f); }, 1},
         {"used", [](CPowderGroup& g) { g.m_bTalent10Used = 1; }, 0},
         {"free flight", [](CPowderGroup& g) { g.m_nState = GROUP_STATE_NORMAL; }, 0}});

    // Talent 11 follows on talent 9: the group must have acted and have used talent 9, and it must
    // not be in the burn-out yet.
    ExpectAnswers(
        *pGroup,
        [](CPowderGroup& g)
        {
            g.m_bActed = 1;
            g.m_bTalent9Used = 1;
        },
        [](const CPowderGroup& g) { return g.CanUseTalent11(); },
        {{"all met", [](CPowderGroup&) {}, 1},
         {"not acted", [](CPowderGroup& g) { g.m_bActed = 0; }, 0},
         {"no air strike before", [](CPowderGroup& g) { g.m_bTalent9Used = 0; }, 0},
         {"used", [](CPowderGroup& g) { g.m_bTalent11Used = 1; }, 0},
         {"burn-out", [](CPowderGroup& g) { g.m_nState = GROUP_STATE_AFTER_ACTION; }, 0}});
}

TEST_F(GroupActionEndTest, NoTalentLaunchWithoutTheTalentInTheProfile)
{
    CScopedTalents none{};
    CPowderGroup* pGroup = world->AddDrobble(kInTheAir);
    // The group is taken through the conditions of the three talents in turn without a reset: in
    // the air for 9, acted with 9 used for 11, then 1 s into the burn-out for 10. Each answer of 0
    // is therefore due to the empty profile alone.
    pGroup->m_bAirborne = 1;
    EXPECT_EQ(0, pGroup->CanUseTalent9());
    pGroup->m_bActed = 1;
    pGroup->m_bTalent9Used = 1;
    EXPECT_EQ(0, pGroup->CanUseTalent11());
    pGroup->m_nState = GROUP_STATE_AFTER_ACTION;
    pGroup->m_fStateTime = 1.0f;
    EXPECT_EQ(0, pGroup->CanUseTalent10());
}

TEST_F(GroupActionEndTest, AnActedGroupMayStrikeFromTheAirOnlyDuringItsSlide)
{
    CScopedTalents talents{9};
    CPowderGroup* pGroup = world->AddDrobble(kInTheAir);
    pGroup->m_bAirborne = 1;
    pGroup->m_bActed = 1;
    Scene().m_pStuntTracker = new CScoreCombo();
    EXPECT_EQ(0, pGroup->CanUseTalent9()) << "no slide of its own";
    CStunt slide(SCORE_SLIDE, 1.0f);
    // The slide counts as the group's own because one of its powder balls is an actor in it. A
    // tracker without such a slide still answers 0.
    slide.AddActor(pGroup->m_Powders[0]);
    Scene().m_pStuntTracker->m_Stunts.Add(slide);
    EXPECT_EQ(1, pGroup->CanUseTalent9());
}

// The lowest speed that keeps an action alive is 900 in free flight, 1600 after touching a line
// and 600 while resting on a slide line. With talent 11 used, the last two rise to 2350 and 1500.
// A speed equal to the limit is enough, so the cases come in pairs such as 900 and 899.
TEST_F(GroupActionEndTest, TheActionIsSpentBelowTheSpeedOfItsSituation)
{
    CLineObject* pSlide = world->AddFloor(0.0f, 1920.0f, 50.0f, CCollisionScene::kSlide);
    CLineObject* pSticky = world->AddFloor(0.0f, 1920.0f, 40.0f, CCollisionScene::kObject);
    struct TCase
    {
        const char* pszName;
        float fSpeed;
        int bLineContact;
        CLineObject* pRestLine;
        int bTalent11;
        bool bSpent;
    };
    const TCase cases[] = {
        {"free flight", 900.0f, 0, nullptr, 0, false},
        {"free flight", 899.0f, 0, nullptr, 0, true},
        {"touched a sticky line", 1600.0f, 1, pSticky, 0, false},
        {"touched a sticky line", 1599.0f, 1, pSticky, 0, true},
        {"touched a line, ballistic", 2350.0f, 1, nullptr, 1, false},
        {"touched a line, ballistic", 2349.0f, 1, nullptr, 1, true},
        {"rests on a slide line", 600.0f, 1, pSlide, 0, false},
        {"rests on a slide line", 599.0f, 1, pSlide, 0, true},
        {"rests on a slide line, ballistic", 1500.0f, 1, pSlide, 1, false},
        {"rests on a slide line, ballistic", 1499.0f, 1, pSlide, 1, true},
        // Resting on a line counts only in a frame in which the group touched a line.
        {"slide line from before", 900.0f, 0, pSlide, 0, false},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszName) + " at " + std::to_string(c.fSpeed));
        // Both velocities are the same, so there is no turn and the speed alone decides.
        const D3DXVECTOR2 v(0.0f, -c.fSpeed);
        CPowderGroup* pGroup = ActedDrobble(v, v);
        pGroup->m_bLineContact = c.bLineContact;
        pGroup->m_bTalent11Used = c.bTalent11;
        // One resting ball is enough for the whole group to count as resting on the line.
        pGroup->m_Balls[3]->m_pRestLine = c.pRestLine;
        pGroup->CheckActionSpent();
        EXPECT_EQ(c.bSpent ? GROUP_STATE_AFTER_ACTION : GROUP_STATE_NORMAL, pGroup->m_nState);
        EXPECT_EQ(c.bSpent ? 0 : 1, pGroup->m_bActed);
        EXPECT_EQ(v, pGroup->m_vPrevVelocity);
        // The group stays in the world when the next case adds its own, so its ball lets go of the
        // line first.
        pGroup->m_Balls[3]->m_pRestLine = nullptr;
    }
}

TEST_F(GroupActionEndTest, ATurnOfMoreThanSixtyDegreesSpendsTheActionAtAnySpeed)
{
    // 3000 is above every speed limit, the highest being 2350, so only the turn can end the action
    // here.
    const float fSpeed = 3000.0f;
    const D3DXVECTOR2 vBefore(fSpeed, 0.0f);
    // 59 and 61 degrees lie on either side of the limit. -61 shows that the side of the turn does
    // not matter, and 180 is a full reversal.
    for (const float fTurn : {59.0f, 61.0f, -61.0f, 180.0f})
    {
        SCOPED_TRACE(fTurn);
        const D3DXVECTOR2 vNow(fSpeed * std::cos(fTurn * kDegrees), fSpeed * std::sin(fTurn * kDegrees));
        CPowderGroup* pGroup = ActedDrobble(vNow, vBefore);
        pGroup->CheckActionSpent();
        EXPECT_EQ(std::fabs(fTurn) > 60.0f ? GROUP_STATE_AFTER_ACTION : GROUP_STATE_NORMAL, pGroup->m_nState);
    }
    // A velocity of zero has no direction: it is no turn.
    CPowderGroup* pStarted = ActedDrobble(vBefore, D3DXVECTOR2(0.0f, 0.0f));
    pStarted->CheckActionSpent();
    EXPECT_EQ(GROUP_STATE_NORMAL, pStarted->m_nState);
    EXPECT_EQ(vBefore, pStarted->m_vPrevVelocity);
}

TEST_F(GroupActionEndTest, TheBallFarthestBackAlongTheFlightLeadsTheBurnOut)
{
    for (const D3DXVECTOR2& vVelocity : {D3DXVECTOR2(500.0f, 0.0f), D3DXVECTOR2(0.0f, -500.0f)})
    {
        SCOPED_TRACE(std::to_string(vVelocity.x) + " " + std::to_string(vVelocity.y));
        CPowderGroup* pGroup = ActedDrobble(vVelocity, vVelocity);
        // The count is taken before the bomb joins. The balls of the Drobble come first in the
        // list, so the search below can stop at this index.
        const int nDrobbleBalls = pGroup->m_Balls.GetSize();
        // A bomb lies farther back than any Drobble ball, but never leads.
        const D3DXVECTOR2 vBehind = vVelocity * (-200.0f / 500.0f);
        Join(pGroup, world->AddBomb(kInTheAir + vBehind));
        // The velocities are set again after the join, so that the check sees exactly the speed of
        // 500, which is below the 900 needed in free flight.
        pGroup->m_vVelocity = vVelocity;
        pGroup->m_vPrevVelocity = vVelocity;

        // Dividing by the speed of 500 gives a direction of length 1.
        const D3DXVECTOR2 vDirection = vVelocity / 500.0f;
        const CBasicBall* pExpected = pGroup->m_Balls[0];
        for (int i = 0; i < nDrobbleBalls; ++i)
        {
            const CBasicBall* pBall = pGroup->m_Balls[i];
            // The position is projected on the direction of flight and its sign turned, so the
            // largest value belongs to the ball farthest back. On a tie the earlier ball in the
            // list is kept.
            const float fBehind = -(pBall->m_vPos.x * vDirection.x + pBall->m_vPos.y * vDirection.y);
            if (fBehind > -(pExpected->m_vPos.x * vDirection.x + pExpected->m_vPos.y * vDirection.y))
                pExpected = pBall;
        }
        pGroup->CheckActionSpent();
        ASSERT_EQ(GROUP_STATE_AFTER_ACTION, pGroup->m_nState);
        EXPECT_EQ(pExpected, pGroup->m_pLeadBall);
        // The mark goes to the powder ball that owns the lead ball; the bomb, second in the list,
        // must not get it.
        EXPECT_EQ(1, pGroup->m_Powders[0]->m_bActionLead);
        EXPECT_EQ(0, pGroup->m_Powders[1]->m_bActionLead);
    }
}

TEST_F(GroupActionEndTest, NothingIsSpentWhereTheRuleDoesNotApply)
{
    struct TCase
    {
        const char* pszName;
        std::function<void(CGameScene&, CPowderGroup&)> setUp;
    };
    const TCase cases[] = {
        {"burn-out", [](CGameScene&, CPowderGroup& g) { g.m_nState = GROUP_STATE_AFTER_ACTION; }},
        {"editor", [](CGameScene& s, CPowderGroup&) { s.m_bEditMode = 1; }},
        {"action running", [](CGameScene&, CPowderGroup& g) { g.m_nActionMode = 3; }},
        {"not acted", [](CGameScene&, CPowderGroup& g) { g.m_bActed = 0; }},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // At a speed of 0 the action would be spent at once, so an unchanged state shows that the
        // rule was not applied at all.
        CPowderGroup* pGroup = ActedDrobble(D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(1.0f, 1.0f));
        c.setUp(Scene(), *pGroup);
        // The state is noted after the setup, because the first case already begins in the
        // burn-out.
        const int nState = pGroup->m_nState;
        pGroup->CheckActionSpent();
        EXPECT_EQ(nState, pGroup->m_nState);
        EXPECT_EQ(0u, stunts.m_Stunts.size());
        // Edit mode belongs to the scene, not to the group, and would otherwise carry over into
        // the cases that follow.
        Scene().m_bEditMode = 0;
    }
}

// A speed of 0 would normally start the burn-out. In this mode the group stays in its normal
// state, no stunt is reported, and only the flags for acting and for talents 9 and 11 are cleared.
// The flag of talent 10 survives.
TEST_F(GroupActionEndTest, DizEduvorOruzivozClearsTheActionFlagsInstead)
{
    Scene().m_nGameMode = GAME_MODE_DIZ_EDUVOR_ORUZIVOZ;
    CPowderGroup* pGroup = ActedDrobble(D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(0.0f, 0.0f));
    pGroup->m_bTalent9Used = 1;
    pGroup->m_bTalent11Used = 1;
    pGroup->m_bTalent10Used = 1;
    pGroup->CheckActionSpent();
    EXPECT_EQ(0, pGroup->m_bActed);
    EXPECT_EQ(0, pGroup->m_bTalent9Used);
    EXPECT_EQ(0, pGroup->m_bTalent11Used);
    EXPECT_EQ(1, pGroup->m_bTalent10Used);
    EXPECT_EQ(GROUP_STATE_NORMAL, pGroup->m_nState);
    EXPECT_EQ(0u, stunts.m_Stunts.size());
}

TEST_F(GroupActionEndTest, EndingTheActionStartsTheBurnOut)
{
    CLineObject* pSlide = world->AddFloor(0.0f, 1920.0f, 50.0f, CCollisionScene::kSlide);
    CPowderGroup* pGroup = ActedDrobble(D3DXVECTOR2(), D3DXVECTOR2());
    // A positive turn must end up as 1 in the spin sense of the group.
    Spin(pGroup, 3.0f);
    // A level of 2 is above the 1.5 that a slide must exceed to be reported, so ending the action
    // has a slide to report.
    pGroup->m_fSlideLevel = 2.0f;
    pGroup->m_pSlideLine = pSlide;
    // The cue flags, peak spin and state time hold leftovers from before, which the burn-out has
    // to clear.
    pGroup->m_abCuePlayed[0] = 1;
    pGroup->m_abCuePlayed[1] = 1;
    pGroup->m_fPeakSpin = 500.0f;
    pGroup->m_fStateTime = 2.0f;

    // After this the group is in the burn-out with its clock at 0, its action flag cleared and its
    // balls without friction, ready for the shedding that m_fNextShed schedules.
    pGroup->EndAction(0);

    // The slide in progress is reported first, then the split of the powder balls that are not bombs.
    ASSERT_EQ(2u, stunts.m_Stunts.size());
    EXPECT_EQ(SCORE_SLIDE, stunts.m_Stunts[0].m_nStuntType);
    const CStunt& split = stunts.m_Stunts[1];
    EXPECT_EQ(SCORE_SPLIT, split.m_nStuntType);
    EXPECT_EQ(1.0f, split.m_fTimeLeft);
    // The split lists powder balls, not the single balls they are made of, so one Drobble makes
    // one actor.
    ASSERT_EQ(1, split.m_Actors.GetSize());
    EXPECT_EQ(pGroup->m_Powders[0], split.m_Actors[0]);

    for (const CBasicBall* pBall : pGroup->m_Balls)
        EXPECT_EQ(0.0f, pBall->m_fFriction);
    EXPECT_EQ(1, pGroup->m_bSpinPositive);
    EXPECT_EQ(0, pGroup->m_bActed);
    EXPECT_EQ(GROUP_STATE_AFTER_ACTION, pGroup->m_nState);
    EXPECT_EQ(0.0f, pGroup->m_fStateTime);
    EXPECT_EQ(1e-6f, pGroup->m_fNextShed);
    EXPECT_EQ(0, pGroup->m_abCuePlayed[0]);
    EXPECT_EQ(0, pGroup->m_abCuePlayed[1]);
    EXPECT_EQ(0.0f, pGroup->m_fPeakSpin);
    EXPECT_EQ(1u, pGroup->m_dwNormalPowdersAtEnd);
    EXPECT_EQ(1, pGroup->m_Powders[0]->m_bActionLead);

    // Without a stunt tracker the combo counts as size 1.
    ASSERT_EQ(1, sounds.CountOf(93));
    // The pitch is 1 plus 0.075 for each step of combo size: 1 + 0.075 * 1. The test with a
    // display size of 2 expects 1.15 by the same rule.
    EXPECT_FLOAT_EQ(1.075f, sounds.Last(93)->fPitch);
    EXPECT_EQ(1.0f, sounds.Last(93)->fVolume);
    ASSERT_EQ(1, sounds.CountOf(22));
    EXPECT_TRUE(sounds.Last(22)->bHeld);
    EXPECT_EQ(0, sounds.CountOf(97));
    // One powder ball: no slow motion.
    EXPECT_EQ(0, Scene().m_bSlowMotion);

    // Ending it again does nothing in the burn-out.
    pGroup->EndAction(0);
    EXPECT_EQ(2u, stunts.m_Stunts.size());
    EXPECT_EQ(1, sounds.CountOf(93));
}

TEST_F(GroupActionEndTest, TheSpinSenseFollowsTheBallsTurn)
{
    for (const float fRate : {3.0f, -3.0f})
    {
        CPowderGroup* pGroup = ActedDrobble(D3DXVECTOR2(), D3DXVECTOR2());
        Spin(pGroup, fRate);
        pGroup->EndAction(0);
        EXPECT_EQ(fRate > 0.0f ? 1 : 0, pGroup->m_bSpinPositive) << fRate;
    }
}

TEST_F(GroupActionEndTest, TheEndSoundRisesWithTheComboSize)
{
    Scene().m_pStuntTracker = new CScoreCombo();
    // The pitch follows the displayed size of the combo: 1 + 0.075 * 2 = 1.15.
    Scene().m_pStuntTracker->m_fDisplaySize = 2.0f;
    ActedDrobble(D3DXVECTOR2(), D3DXVECTOR2())->EndAction(0);
    ASSERT_EQ(1, sounds.CountOf(93));
    EXPECT_FLOAT_EQ(1.15f, sounds.Last(93)->fPitch);
}

// A second powder ball, here a bomb, is enough to start the slow motion, which a single one does
// not. The scene is slowed to 0.2, with 10 to ramp in, 50 to hold and 10 to ramp out. The bomb
// counts towards the slow motion but is left out of the split.
TEST_F(GroupActionEndTest, SeveralPowderBallsSlowTheSceneAndOnlyNonBombsSplit)
{
    CPowderGroup* pGroup = ActedDrobble(D3DXVECTOR2(), D3DXVECTOR2());
    Join(pGroup, world->AddBomb(kInTheAir + D3DXVECTOR2(100.0f, 0.0f)));
    pGroup->EndAction(0);
    EXPECT_EQ(1, Scene().m_bSlowMotion);
    EXPECT_EQ(0.2f, Scene().m_fSlowScale);
    EXPECT_EQ(10u, Scene().m_nSlowRampIn);
    EXPECT_EQ(10u, Scene().m_nSlowRampOut);
    EXPECT_EQ(50u, Scene().m_nSlowHold);
    // No slide is in progress here, so the split is the first and only stunt.
    ASSERT_EQ(1u, stunts.m_Stunts.size());
    ASSERT_EQ(1, stunts.m_Stunts[0].m_Actors.GetSize());
    EXPECT_EQ(pGroup->m_Powders[0], stunts.m_Stunts[0].m_Actors[0]);

    // A bomb alone splits nothing.
    CPowderGroup* pBomb = world->AddBomb(kInTheAir);
    pBomb->m_bActed = 1;
    pBomb->EndAction(0);
    // The count stays at the one stunt of the mixed group. The bomb still enters the burn-out, and
    // with no Drobble beside it, it takes the lead mark itself.
    EXPECT_EQ(1u, stunts.m_Stunts.size());
    EXPECT_EQ(GROUP_STATE_AFTER_ACTION, pBomb->m_nState);
    EXPECT_EQ(1, pBomb->m_Powders[0]->m_bActionLead);
}

// With talent 11 used, sound 97 takes the place of sound 93, while sound 22 plays as in any other
// ending.
TEST_F(GroupActionEndTest, TheBallisticActionEndsWithABigBlow)
{
    CPowderGroup* pGroup = ActedDrobble(D3DXVECTOR2(), D3DXVECTOR2());
    pGroup->m_bTalent11Used = 1;
    pGroup->EndAction(0);
    ASSERT_EQ(1, sounds.CountOf(97));
    EXPECT_EQ(1.0f, sounds.Last(97)->fPitch);
    EXPECT_EQ(0, sounds.CountOf(93));
    EXPECT_EQ(1, sounds.CountOf(22));
    // One normal powder ball: strengths 3 + 10 and 1 + 5.
    const std::vector<std::string> expected = {"shake 13 0.4 2 1", "shake 6 3 3 1", "shake 6 2.5 2 1"};
    // Comparing the whole list fixes the number and the order of the shakes. No release comes
    // first, because the camera was not following this group.
    EXPECT_EQ(expected, camera->m_Calls);
}

TEST_F(GroupActionEndTest, TheCameraLetsGoAndStickyBallsComeFree)
{
    CLineObject* pSticky = world->AddFloor(0.0f, 1920.0f, 40.0f, CCollisionScene::kObject);
    CPowderGroup* pGroup = ActedDrobble(D3DXVECTOR2(), D3DXVECTOR2());
    camera->FollowGroup(pGroup, 3.0f);
    // The call made by starting to follow is dropped, so the list holds only what EndAction does.
    camera->m_Calls.clear();
    for (CBasicBall* pBall : pGroup->m_Balls)
        pBall->m_pStickyLine = pSticky;
    // The counter of the powder ball has to agree with its stuck balls, since both are expected to
    // reach zero together.
    pGroup->m_Powders[0]->m_dwNumStuck = static_cast<std::uint32_t>(pGroup->m_Balls.GetSize());

    pGroup->EndAction(0);

    ASSERT_FALSE(camera->m_Calls.empty());
    EXPECT_EQ("release", camera->m_Calls[0]);
    // The shake may come once or not at all. The sum in the next check allows for both and rules
    // out calls of another kind.
    EXPECT_LE(camera->CountOf("shake 7 0.4 2 1"), 1);
    EXPECT_EQ(static_cast<int>(camera->m_Calls.size()), 1 + camera->CountOf("shake 7 0.4 2 1"));
    for (const CBasicBall* pBall : pGroup->m_Balls)
        EXPECT_FALSE(pBall->IsStuck());
    EXPECT_EQ(0u, pGroup->m_Powders[0]->m_dwNumStuck);
}

// The editor leaves the action open: the flag stays set, the state is unchanged and no sound is
// played.
TEST_F(GroupActionEndTest, NoActionEndsInTheEditor)
{
    Scene().m_bEditMode = 1;
    CPowderGroup* pGroup = ActedDrobble(D3DXVECTOR2(), D3DXVECTOR2());
    pGroup->EndAction(0);
    EXPECT_EQ(GROUP_STATE_NORMAL, pGroup->m_nState);
    EXPECT_EQ(1, pGroup->m_bActed);
    EXPECT_TRUE(sounds.Played().empty());
}

// A long flight that ends beside a bomb of its colour that the player aimed at scores a long shot.
TEST_F(GroupActionEndTest, ALongShotAtAnAimedBombOfTheGroupsColour)
{
    CPowderGroup* pGroup = world->AddDrobble(kInTheAir);
    CPowderGroup* pBomb = world->AddBomb(kInTheAir + D3DXVECTOR2(300.0f, 0.0f));
    CPowderGroup* pOther = world->AddDrobble(kInTheAir + D3DXVECTOR2(-300.0f, 0.0f));
    Scene().m_apControllers[0] = new CPlayerController(0, -1);
    Scene().m_nControllers = 1;
    const D3DXVECTOR2 vCentre(1000.0f, 500.0f);

    struct TCase
    {
        const char* pszName;
        std::function<void()> change;
        bool bScores;
    };
    // Each entry changes one thing in a setup that scores: a flight of 801, with a bomb of the
    // same colour at a distance of 100 that is pressed. The flight must be longer than 800, so
    // exactly 800 fails. The bomb may be at most 100 away: (60, 80) is exactly 100, while (61, 80)
    // is about 100.6. Selections 1 and 2 count as aimed at, 0 and 3 do not.
    const std::vector<TCase> cases = {
        {"pressed bomb", [] {}, true},
        {"nudged bomb", [&] { pBomb->m_nSelection = 2; }, true},
        {"free bomb", [&] { pBomb->m_nSelection = 0; }, false},
        {"shed piece", [&] { pBomb->m_nSelection = 3; }, false},
        {"other colour", [&] { pBomb->m_Powders[0]->m_nColorID = 2; }, false},
        {"just out of reach",
         [&]
         { pBomb->m_Powders[0]->m_vCenter = pGroup->m_Powders[0]->m_vCenter + D3DXVECTOR2(61.0f, 80.0f); },
         false},
        {"flight of exactly 800", [&] { pGroup->m_vActionStartPos = vCentre - D3DXVECTOR2(800.0f, 0.0f); },
         false},
        {"not controlled", [&] { Scene().m_apControllers[0]->m_pGroup = pOther; }, false},
        {"a Drobble, not a bomb",
         [&]
         {
             // A selected Drobble of the right colour is put in the bomb's place, so only its kind
             // can turn the shot down.
             pBomb->m_nSelection = 0;
             pOther->m_nSelection = 1;
             pOther->m_Powders[0]->m_nColorID = 1;
             pOther->m_Powders[0]->m_vCenter = pBomb->m_Powders[0]->m_vCenter;
         },
         false},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        stunts.m_Stunts.clear();
        // Everything that a case may change is set again here, since the same three groups serve
        // all cases.
        Scene().m_apControllers[0]->m_pGroup = pGroup;
        pGroup->m_vCentre = vCentre;
        pGroup->m_vActionStartPos = vCentre - D3DXVECTOR2(801.0f, 0.0f);
        pGroup->m_Powders[0]->m_nColorID = 1;
        pBomb->m_Powders[0]->m_nColorID = 1;
        pBomb->m_nSelection = 1;
        pOther->m_nSelection = 0;
        pOther->m_Powders[0]->m_nColorID = 0;
        pGroup->m_Powders[0]->m_vCenter = vCentre;
        pBomb->m_Powders[0]->m_vCenter = vCentre + D3DXVECTOR2(60.0f, 80.0f);
        c.change();
        // This is read after the change, because one case moves the start of the flight.
        const D3DXVECTOR2 vStart = pGroup->m_vActionStartPos;
        const D3DXVECTOR2 vFlown = vCentre - vStart;

        pGroup->CheckLongShot();

        if (!c.bScores)
        {
            EXPECT_TRUE(stunts.m_Stunts.empty());
            // Without a score the distance flown so far is kept and the start stays where it was,
            // so the flight goes on being measured. A score moves the start to the centre and sets
            // the distance to 0, so the same stretch cannot count twice.
            EXPECT_EQ(std::sqrt(vFlown.x * vFlown.x + vFlown.y * vFlown.y), pGroup->m_fActionDistance);
            EXPECT_EQ(vStart, pGroup->m_vActionStartPos);
            continue;
        }
        ASSERT_EQ(1u, stunts.m_Stunts.size());
        EXPECT_EQ(SCORE_SNIPER, stunts.m_Stunts[0].m_nStuntType);
        EXPECT_EQ(1.0f, stunts.m_Stunts[0].m_fTimeLeft);
        ASSERT_EQ(1, stunts.m_Stunts[0].m_Actors.GetSize());
        EXPECT_EQ(pGroup->m_Powders[0], stunts.m_Stunts[0].m_Actors[0]);
        EXPECT_EQ(vCentre, pGroup->m_vActionStartPos);
        EXPECT_EQ(0.0f, pGroup->m_fActionDistance);
    }
}

TEST_F(GroupActionEndTest, ASlideIsReportedAtTheTrailsWeightedMean)
{
    CLineObject* pSlide = world->AddFloor(0.0f, 1920.0f, 50.0f, CCollisionScene::kSlide);
    CPowderGroup* pGroup = world->AddDrobble(kInTheAir);
    Join(pGroup, world->AddBomb(kInTheAir + D3DXVECTOR2(100.0f, 0.0f)));
    pGroup->m_pSlideLine = pSlide;
    // Point i at (i, 2i): weights 1 - i/45 put the mean at 44/3 along the trail.
    for (int i = 0; i < pGroup->m_Trail.GetSize(); ++i)
        pGroup->m_Trail[i] = D3DXVECTOR2(static_cast<float>(i), 2.0f * static_cast<float>(i));

    // The limit is exclusive: 1.5 reports nothing and leaves the flag alone, 1.6 reports the
    // slide.
    pGroup->m_fSlideLevel = 1.5f;
    pGroup->ReportSlideStunt();
    EXPECT_TRUE(stunts.m_Stunts.empty());
    EXPECT_EQ(0, pGroup->m_bSlideReported);

    pGroup->m_fSlideLevel = 1.6f;
    pGroup->ReportSlideStunt();
    ASSERT_EQ(1u, stunts.m_Stunts.size());
    const CStunt& slide = stunts.m_Stunts[0];
    EXPECT_EQ(SCORE_SLIDE, slide.m_nStuntType);
    // A slide has no end time of its own, unlike the split and the long shot, which are reported
    // with 1 s left.
    EXPECT_EQ(FLT_MAX, slide.m_fTimeLeft);
    EXPECT_EQ(pSlide, slide.m_pSurface);
    // The bomb slides along in the group but is not listed as an actor.
    ASSERT_EQ(1, slide.m_Actors.GetSize());
    EXPECT_EQ(pGroup->m_Powders[0], slide.m_Actors[0]);
    EXPECT_NEAR(44.0f / 3.0f, slide.m_vPosition.x, 1e-4f);
    EXPECT_NEAR(88.0f / 3.0f, slide.m_vPosition.y, 1e-4f);
    // Setting the level back to 0 keeps the same slide from being reported again.
    EXPECT_EQ(0.0f, pGroup->m_fSlideLevel);
    EXPECT_EQ(1, pGroup->m_bSlideReported);
}

// An empty group has no ball to average or to lead, so a mean over its balls would divide by zero.
// It must still reach the burn-out, with finite velocities, no lead ball and no stunt, as there is
// no powder ball to split.
TEST_F(GroupActionEndTest, AGroupWithoutBallsEndsItsActionWithoutNumbersGoingBad)
{
    CPowderGroup group;
    group.Reset();
    group.m_bActed = 1;
    group.m_vPrevVelocity = D3DXVECTOR2(100.0f, 0.0f);
    group.CheckActionSpent();
    EXPECT_EQ(GROUP_STATE_AFTER_ACTION, group.m_nState);
    EXPECT_EQ(nullptr, group.m_pLeadBall);
    EXPECT_TRUE(IsFinite(group.m_vPrevVelocity));
    EXPECT_EQ(0, group.m_bSpinPositive);
    EXPECT_TRUE(stunts.m_Stunts.empty());
}

} // namespace
