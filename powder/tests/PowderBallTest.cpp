/*
 * Checks how a powder ball paints itself, runs its pre-step, loses balls, gives back its records
 * and starts its trail. The tests build a small body in the fixture's scene, set the scene, group
 * or body fields that steer one decision, make the call and read the fields back. Where a group
 * matters it is attached by hand through m_pGroup, so the body sees a group's state while that
 * group lists none of its balls. The pool counts of the physics world tell a freed record from one
 * that was merely taken off a list.
 */
#include "SceneFixture.h"

#include "powder/Effects/BaseEmitter.h"
#include "powder/Effects/ParticleSystem.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Scene/GameMode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>
#include <set>

namespace
{

class PowderBallTest : public SceneTest
{
protected:
    CPowderBall* Block(int nJellyType = JELLY_DROBBLE)
    {
        CPowderBall* p = NewPowder(nJellyType);
        // The grid has four balls, a spring between every two of them (six) and two elements; the
        // removal test counts on these numbers. EXPECT is used because ASSERT cannot return from a
        // function that has a result.
        EXPECT_EQ(1, p->BuildGrid(D3DXVECTOR2(0, 0), D3DXVECTOR2(0, 0), 2.5f, 2, 2));
        return p;
    }
    CPowderPhysics& World() { return *scene->m_pPhysics; }
};

// Shift 24 gives the alpha byte; 0, 8 and 16 give the colour bytes.
std::uint32_t Byte(std::uint32_t c, int nShift)
{
    return (c >> nShift) & 0xFFu;
}

TEST_F(PowderBallTest, BombColoursAreDarkenedAndVaried)
{
    CPowderBall* bomb = Block(JELLY_BOMB);
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 40; ++i)
    {
        bomb->SetColor(0xFF808080u);
        const std::uint32_t c = bomb->m_dwColor;
        EXPECT_EQ(0xFFu, Byte(c, 24));
        for (int nShift : {0, 8, 16})
        {
            // From 0x80 (128) a channel may end anywhere between 89, about 0.7 of it, and 108,
            // about halfway back to 128.
            EXPECT_GE(Byte(c, nShift), 0x59u);
            EXPECT_LE(Byte(c, nShift), 0x6Cu);
        }
        for (const CBasicBall* pBall : bomb->m_Balls)
            EXPECT_EQ(c, pBall->m_dwColor);
        seen.insert(c);
    }
    EXPECT_GT(seen.size(), 5u) << "each bomb gets its own shade";

    // A translucent colour becomes more opaque: alpha 0x80 darkens to 166 and lerps back towards 128.
    bomb->SetColor(0x80FF0000u);
    // The lower bound 147 is the midpoint of 128 and 166, so the lerp goes back by half at most.
    EXPECT_GE(Byte(bomb->m_dwColor, 24), 147u);
    EXPECT_LE(Byte(bomb->m_dwColor, 24), 166u);
    EXPECT_EQ(0u, Byte(bomb->m_dwColor, 0));

    // A drobble takes the same colour unchanged, so the shading depends on the jelly type.
    CPowderBall* drobble = Block(JELLY_DROBBLE);
    drobble->SetColor(0xFF808080u);
    EXPECT_EQ(0xFF808080u, drobble->m_dwColor);
    EXPECT_EQ(0xFF808080u, drobble->m_Balls[2]->m_dwColor);
}

TEST_F(PowderBallTest, ColourIndexOutsideThePalettePaintsWithTheFirstColour)
{
    CPowderBall* p = Block();
    scene->m_Palette[0] = 0xFF010203u;
    scene->m_Palette[2] = 0xFF0A0B0Cu;
    p->SetColorIndex(2);
    EXPECT_EQ(2, p->m_nColorID);
    EXPECT_EQ(0xFF0A0B0Cu, p->m_dwColor);
    // One index below the table, the first one past its end and one far outside.
    for (int nIndex : {-1, kColorTableSize, 1000})
    {
        p->SetColorIndex(nIndex);
        // The index is stored as given; only the palette lookup falls back to entry 0.
        EXPECT_EQ(nIndex, p->m_nColorID);
        EXPECT_EQ(0xFF010203u, p->m_dwColor);
    }
}

TEST_F(PowderBallTest, PreStepCentresAndCoolsTheHitTimer)
{
    CPowderBall* p = Block();
    p->m_vCenter = D3DXVECTOR2(99, 99);
    scene->m_fStepTime = 0.5f;
    p->m_fHitTimer = 0.2f;
    CPowderBall* pHitter = Block();
    p->m_pLastHitter = pHitter;
    p->PreStep();
    EXPECT_NEAR(0.0f, p->m_vCenter.x, 1e-5f);
    // The timer runs at 0.3 of the step time: 0.2 - 0.5 * 0.3 = 0.05. While it is above zero the
    // last hitter is remembered.
    EXPECT_NEAR(0.05f, p->m_fHitTimer, 1e-6f);
    EXPECT_EQ(pHitter, p->m_pLastHitter);
    p->PreStep();
    // Another 0.15 would take the timer below zero, so it stops at exactly 0 and the hitter is
    // forgotten.
    EXPECT_EQ(0.0f, p->m_fHitTimer);
    EXPECT_EQ(nullptr, p->m_pLastHitter);
}

// One row of the touch table: the inputs of the decision and whether the pre-step must then mark
// the body as hit.
struct TTouchPopCase
{
    const char* pszName;
    int nGameMode;
    int nJellyType;
    int nGroupState;
    int bActed;
    int bTouchedLine;
    int bTouchedGroup;
    bool bPops;
};

void PrintTo(const TTouchPopCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class PowderBallTouchPop : public PowderBallTest, public ::testing::WithParamInterface<TTouchPopCase>
{
};

TEST_P(PowderBallTouchPop, ProQualificationPopsATouchedIdleDrobble)
{
    const TTouchPopCase& c = GetParam();
    scene->m_nGameMode = c.nGameMode;
    scene->m_fSceneTime = 50.0f;
    CPowderBall* p = Block(c.nJellyType);
    CPowderGroup* g = NewGroup(c.nJellyType, c.nGroupState);
    g->m_bActed = c.bActed;
    p->m_pGroup = g;
    p->m_bTouchedLine = c.bTouchedLine;
    p->m_bTouchedGroup = c.bTouchedGroup;
    p->PreStep();
    EXPECT_EQ(c.bPops ? POWDER_HIT : 0u, p->m_dwFlags & POWDER_HIT);
    // A popping body gets a time 10 before the scene time of 50, so its pop is already due.
    // FLT_MAX means that no pop is scheduled.
    EXPECT_EQ(c.bPops ? 40.0f : FLT_MAX, p->m_fPopTime);
    // The touch marks are cleared whether or not the body pops, so a touch counts for one
    // pre-step.
    EXPECT_EQ(0, p->m_bTouchedLine);
    EXPECT_EQ(0, p->m_bTouchedGroup);
}

// The first two rows pop on either kind of touch. The others each break one condition: touch, game
// mode, jelly type, group state or a group that has already acted.
INSTANTIATE_TEST_SUITE_P(
    Cases, PowderBallTouchPop,
    ::testing::Values(
        TTouchPopCase{"LineTouch", GAME_MODE_PRO_QUALIFICATION, JELLY_DROBBLE, 0, 0, 1, 0, true},
        TTouchPopCase{"GroupTouch", GAME_MODE_PRO_QUALIFICATION, JELLY_DROBBLE, 0, 0, 0, 1, true},
        TTouchPopCase{"NoTouch", GAME_MODE_PRO_QUALIFICATION, JELLY_DROBBLE, 0, 0, 0, 0, false},
        TTouchPopCase{"OtherMode", GAME_MODE_FREESTYLE, JELLY_DROBBLE, 0, 0, 1, 1, false},
        TTouchPopCase{"Bomb", GAME_MODE_PRO_QUALIFICATION, JELLY_BOMB, 0, 0, 1, 0, false},
        TTouchPopCase{"EntryFlight", GAME_MODE_PRO_QUALIFICATION, JELLY_DROBBLE, 1, 0, 1, 0, false},
        TTouchPopCase{"Acted", GAME_MODE_PRO_QUALIFICATION, JELLY_DROBBLE, 0, 1, 1, 0, false}),
    [](const ::testing::TestParamInfo<TTouchPopCase>& tested) { return std::string(tested.param.pszName); });

TEST_F(PowderBallTest, RemoveBallAtUnlistsTheBallAndItsLinksOnly)
{
    CPowderBall* p = Block();
    CBasicBall* pTopLeft = p->m_Balls[0];
    p->RemoveBallAt(0);
    EXPECT_EQ(3u, p->m_dwNumBalls);
    EXPECT_EQ(-1, p->m_Balls.Find(pTopLeft));
    // Springs to the other three and the one element through it are unlisted, not freed.
    EXPECT_EQ(3, p->m_Springs.GetSize());
    EXPECT_EQ(1, p->m_Elements.GetSize());
    for (const CBallSpring* s : p->m_Springs)
        EXPECT_TRUE(s->m_pBall0 != pTopLeft && s->m_pBall1 != pTopLeft);
    // All six springs and both elements are still in use in the pools, so whoever unlists a ball
    // this way must still free them.
    EXPECT_EQ(6, World().m_SpringPool.GetUsedCount());
    EXPECT_EQ(2, World().m_ElementPool.GetUsedCount());
    // Three balls are left, so 3 is now just past the end; both bad indices must leave the count
    // alone.
    p->RemoveBallAt(-1);
    p->RemoveBallAt(3);
    EXPECT_EQ(3u, p->m_dwNumBalls);
}

TEST_F(PowderBallTest, ReleaseOfABodyWithoutAGroupStillGivesBackItsRecords)
{
    CPowderBall* p = Block();
    p->Release();
    EXPECT_TRUE(p->m_Balls.IsEmpty());
    EXPECT_TRUE(p->m_Springs.IsEmpty());
    EXPECT_EQ(0u, p->m_dwNumBalls);
    EXPECT_EQ(0, World().m_BallPool.GetUsedCount());
    EXPECT_EQ(0, World().m_SpringPool.GetUsedCount());
    EXPECT_EQ(0, World().m_ElementPool.GetUsedCount());
    EXPECT_TRUE(World().m_Balls.IsEmpty());
}

TEST_F(PowderBallTest, FrameUpdateRestsAfterASpentAction)
{
    for (int nCase = 0; nCase < 2; ++nCase)
    {
        CPowderBall* p = Block();
        CPowderGroup* g = NewGroup(JELLY_DROBBLE, nCase == 0 ? GROUP_STATE_AFTER_ACTION : GROUP_STATE_NORMAL);
        // The first pass has a group in its after-action state that is not marked as acted, the
        // second a normal group that is. Either one alone stops the update before a home group is
        // taken.
        g->m_bActed = nCase == 1;
        p->m_pGroup = g;
        p->Update_Frame();
        EXPECT_EQ(nullptr, p->m_pEmitter);
        EXPECT_EQ(nullptr, p->m_pHomeGroup);
    }
    // A body without balls has no centres to put a trail between.
    CPowderBall* empty = NewPowder();
    empty->Update_Frame();
    EXPECT_EQ(nullptr, empty->m_pEmitter);
}

TEST_F(PowderBallTest, FrameUpdateGivesADrobbleATrailBetweenTwoOfItsBalls)
{
    CPowderBall* p = Block();
    CPowderGroup* g = NewGroup(JELLY_DROBBLE);
    p->m_pGroup = g;
    p->SetColor(0xFF123456u);
    for (CBasicBall* pBall : p->m_Balls)
        pBall->m_vVel = D3DXVECTOR2(100, 0);
    // A count running ahead of the list only ever reads listed balls.
    p->m_dwNumBalls = 40;
    p->Update_Frame();

    ASSERT_NE(nullptr, p->m_pEmitter);
    const CBaseEmitter& e = *p->m_pEmitter;
    EXPECT_EQ(g, p->m_pHomeGroup);
    EXPECT_NE(-1, scene->m_pParticles->m_Emitters.Find(p->m_pEmitter));
    EXPECT_EQ(p, e.m_pOwner);
    EXPECT_EQ(65.0f, e.m_fRate);
    EXPECT_EQ(0x42u, e.m_dwFlags);
    EXPECT_EQ(0xFF123456u, e.m_Color);
    EXPECT_EQ(0.15f, e.m_fLife);
    EXPECT_EQ(6.0f, e.m_fSize);
    EXPECT_EQ(40.0f, e.m_fWeight);
    // Somewhere between two ball centres, moving at half their speed.
    EXPECT_LE(std::fabs(e.m_vPos.x), 2.5f + 1e-4f);
    EXPECT_LE(std::fabs(e.m_vPos.y), 2.5f + 1e-4f);
    // Half of the speed of 100 given to every ball above, so the result is the same whichever two
    // balls are picked.
    EXPECT_NEAR(50.0f, e.m_vVel.x, 1e-3f);

    // No trail during the entry flight.
    g->m_nState = GROUP_STATE_ENTRY_FLIGHT;
    p->Update_Frame();
    // The emitter is kept and silenced through its rate, not removed.
    EXPECT_EQ(0.0f, p->m_pEmitter->m_fRate);
    EXPECT_EQ(0.0f, p->m_pEmitter->m_fRateSpread);
}

TEST_F(PowderBallTest, FrameUpdateMakesNoEmitterForCoinsOrWhilePaused)
{
    CPowderBall* coin = Block(JELLY_COIN);
    coin->m_pGroup = NewGroup(JELLY_COIN);
    coin->Update_Frame();
    EXPECT_EQ(nullptr, coin->m_pEmitter);
    // A coin still takes its home group, so only the emitter is left out.
    EXPECT_EQ(coin->m_pGroup, coin->m_pHomeGroup);

    int holder = 0;
    // A single entry in the list of holders is enough to count as paused.
    scene->m_PauseHolders.Add(&holder);
    CPowderBall* p = Block();
    p->m_pGroup = NewGroup(JELLY_DROBBLE);
    p->Update_Frame();
    EXPECT_EQ(nullptr, p->m_pEmitter);
    EXPECT_EQ(p->m_pGroup, p->m_pHomeGroup) << "the home group is taken before the pause check";
}

} // namespace
