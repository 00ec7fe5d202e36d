/*
 * Exercises the lists a scene keeps of powder balls, groups, lines, layers and basic balls, and
 * the queries that scan them. The tests fill the lists through the fixture's scene, call the
 * method under test and compare contents and order. Order matters because the two removals differ:
 * the powder ball list fills the gap with its last entry, while the group list closes up and
 * renumbers. Bodies and groups leave in two phases, first out of their list, then back to their
 * pool through RecycleRemovedPowders or FlushRemovedGroups. The group pressure matrix has as many
 * entries as the group count squared, so it is checked across removals and additions too.
 */
#include "SceneFixture.h"

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "powder/App/GameTimer.h"
#include "powder/Bombs/BombDetonationGroup.h"
#include "powder/Physics/GridHolder.h"
#include "powder/Physics/LineObject.h"
#include "powder/Physics/PowderPhysics.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Copies into a std::vector so that EXPECT_EQ compares length, order and elements at once.
std::vector<CPowderBall*> ListOf(const DynArray<CPowderBall*>& list)
{
    return std::vector<CPowderBall*>(list.begin(), list.end());
}

std::vector<CPowderGroup*> ListOf(const DynArray<CPowderGroup*>& list)
{
    return std::vector<CPowderGroup*>(list.begin(), list.end());
}

// --- Powder balls

TEST_F(SceneTest, RemovingAPowderBallMovesTheLastEntryIntoItsSlot)
{
    CPowderBall* a = NewPowder();
    CPowderBall* b = NewPowder();
    CPowderBall* c = NewPowder();
    CPowderBall* d = NewPowder();
    for (CPowderBall* p : {a, b, c, d})
        scene->AddPowderBall(p);

    // With a, b, c, d listed, b sits in slot 1; the last entry d moves there and the list shrinks
    // to a, d, c. An index held across a removal may therefore name another body, and a loop that
    // removes while counting up would skip the one moved in.
    scene->RemovePowderBall(b);
    EXPECT_EQ((std::vector<CPowderBall*>{a, d, c}), ListOf(scene->m_Powders));
    EXPECT_EQ(1, b->m_bRemoved);
    EXPECT_EQ(0, a->m_bRemoved);

    // A body that is not listed leaves the list as it is (and is still marked as gone).
    scene->RemovePowderBall(b);
    EXPECT_EQ((std::vector<CPowderBall*>{a, d, c}), ListOf(scene->m_Powders));
}

TEST_F(SceneTest, RemovingAPowderBallTakesItOutOfEveryPendingDetonation)
{
    CPowderBall* bomb = NewPowder(JELLY_BOMB);
    CPowderBall* other = NewPowder(JELLY_BOMB);
    scene->AddPowderBall(bomb);
    scene->AddPowderBall(other);
    scene->m_pBombGroups = new BombDetonationList();
    for (int i = 0; i < 2; ++i)
    {
        auto* pRecord = new CBombDetonationGroup();
        // The bomb is entered twice, around the other one, so a removal that stops at its first
        // match would leave a duplicate behind. The loop builds two such records, so stopping
        // after the first record would show as well.
        pRecord->m_Bombs.Add(bomb);
        pRecord->m_Bombs.Add(other);
        pRecord->m_Bombs.Add(bomb);
        scene->m_pBombGroups->Add(pRecord);
    }
    scene->RemovePowderBall(bomb);
    for (CBombDetonationGroup* pRecord : *scene->m_pBombGroups)
    {
        // An assertion rather than an expectation, because the next line reads entry 0 and must
        // not run on an empty list.
        ASSERT_EQ(1, pRecord->m_Bombs.GetSize());
        EXPECT_EQ(other, pRecord->m_Bombs[0]);
    }
}

TEST_F(SceneTest, AddingAPowderBallGivesItPaintHitsAndItsCentre)
{
    CPowderBall* p = NewPowder();
    // The centre is the mean of the three positions: x is (0 + 4 + 4) / 3 = 8/3 and y is (0 + 0 +
    // 6) / 3 = 2. All three balls share the same radius and mass arguments, so none of them pulls
    // the mean.
    for (D3DXVECTOR2 v : {D3DXVECTOR2(0, 0), D3DXVECTOR2(4, 0), D3DXVECTOR2(4, 6)})
        p->m_Balls.Add(scene->m_pPhysics->CreateBall(v, 2.5f, 1.0f));
    // Filling m_Balls directly leaves the separate count untouched, so it is set by hand to agree
    // with the three balls.
    p->m_dwNumBalls = 3;

    scene->AddPowderBall(p);
    EXPECT_EQ(25, p->m_nPaintHits);
    EXPECT_FLOAT_EQ(8.0f / 3.0f, p->m_vCenter.x);
    EXPECT_FLOAT_EQ(2.0f, p->m_vCenter.y);
    EXPECT_EQ(1, p->m_bPadded);
    EXPECT_EQ((std::vector<CPowderBall*>{p}), ListOf(scene->m_Powders));
}

TEST_F(SceneTest, ConfettiStuckToARemovedBodyDelaysItsRecyclingByOneFrame)
{
    CPowderBall* plain = NewPowder();
    CPowderBall* withConfetti = NewPowder();
    CPowderBall* stillListed = NewPowder();
    CPowderBall* live = NewPowder();
    // The four bodies cover the conditions for recycling: plain is removed and nothing holds it,
    // withConfetti is held by its hit count, stillListed by its listed flag, and live was never
    // removed. Only the first may go in the first pass, which takes the used count from 4 to 3.
    plain->m_bRemoved = 1;
    withConfetti->m_bRemoved = 1;
    withConfetti->m_nConfettiHits = 2;
    stillListed->m_bRemoved = 1;
    stillListed->m_bListed = 1;
    ASSERT_EQ(4, scene->m_PowderPool.GetUsedCount());

    scene->RecycleRemovedPowders();
    EXPECT_EQ(3, scene->m_PowderPool.GetUsedCount());
    EXPECT_EQ((std::vector<CPowderBall*>{plain}), ListOf(scene->m_FreePowders));

    // With the last hit gone nothing holds the body any more, so the next pass takes it. The free
    // list then names this body alone, so plain from the pass before is no longer in it.
    withConfetti->m_nConfettiHits = 0;
    scene->RecycleRemovedPowders();
    EXPECT_EQ(2, scene->m_PowderPool.GetUsedCount());
    EXPECT_EQ((std::vector<CPowderBall*>{withConfetti}), ListOf(scene->m_FreePowders));
    (void)live;
}

// A body broken out of its group is marked removed at once but stays in the powder list until the loss
// bookkeeping takes it out: only then may its record go back to the pool.
TEST_F(SceneTest, ARemovedBodyStillInThePowderListIsNotRecycled)
{
    CPowderBall* broken = NewPowder();
    scene->AddPowderBall(broken);
    EXPECT_EQ(1, broken->m_bListed);
    broken->m_bRemoved = 1;
    // The count is taken before the first pass, so the checks below measure only what the two
    // passes give back.
    const int nUsed = scene->m_PowderPool.GetUsedCount();
    scene->RecycleRemovedPowders();
    EXPECT_EQ(nUsed, scene->m_PowderPool.GetUsedCount());

    // Taking the body out of the list clears m_bListed, which was the one thing that kept the pass
    // above from recycling it.
    scene->RemovePowderBall(broken);
    EXPECT_EQ(0, broken->m_bListed);
    scene->RecycleRemovedPowders();
    EXPECT_EQ(nUsed - 1, scene->m_PowderPool.GetUsedCount());
}

TEST_F(SceneTest, BombCountQueries)
{
    // An empty scene satisfies the query too, since zero bombs is at most one. The coin added next
    // does not count, so the answer changes only with the second bomb.
    EXPECT_EQ(1, scene->HasAtMostOneBomb());
    scene->AddPowderBall(NewPowder(JELLY_COIN));
    scene->AddPowderBall(NewPowder(JELLY_BOMB));
    EXPECT_EQ(1, scene->HasAtMostOneBomb());
    scene->AddPowderBall(NewPowder(JELLY_BOMB));
    EXPECT_EQ(0, scene->HasAtMostOneBomb());

    // Two bombs are in the powder list at this point and the answer is still 1: the query follows
    // the per-colour counters, which the test sets directly, and not the list.
    EXPECT_EQ(1, scene->HasNoUnlitBombs());
    scene->m_anColorUnlitBombs[2] = 1;
    EXPECT_EQ(0, scene->HasNoUnlitBombs());
    scene->m_anColorUnlitBombs[2] = 0;
    // An override-coloured bomb (colour 3) counts as well.
    scene->m_anColorUnlitBombs[3] = 1;
    EXPECT_EQ(0, scene->HasNoUnlitBombs());
}

// --- Groups

TEST_F(SceneTest, ControllableOrderPutsCoinsFirstNewestFirstThenIdleDrobbles)
{
    CPowderGroup* drobble1 = NewGroup(JELLY_DROBBLE);
    CPowderGroup* coin1 = NewGroup(JELLY_COIN);
    CPowderGroup* flying = NewGroup(JELLY_DROBBLE, GROUP_STATE_ENTRY_FLIGHT);
    CPowderGroup* drobble2 = NewGroup(JELLY_DROBBLE);
    CPowderGroup* spent = NewGroup(JELLY_DROBBLE, GROUP_STATE_AFTER_ACTION);
    CPowderGroup* bomb = NewGroup(JELLY_BOMB);
    CPowderGroup* coin2 = NewGroup(JELLY_COIN);
    CPowderGroup* drobble3 = NewGroup(JELLY_DROBBLE);
    scene->m_ControllableGroups.Add(bomb); // whatever was there before goes

    // The rebuild discards the old contents, then orders coin2, coin1 before drobble1, drobble2,
    // drobble3: coins run from newest to oldest, drobbles in the order they were created. The
    // bomb, the drobble in entry flight and the one that has spent its action are left out.
    scene->RebuildControllableGroups();
    EXPECT_EQ((std::vector<CPowderGroup*>{coin2, coin1, drobble1, drobble2, drobble3}),
              ListOf(scene->m_ControllableGroups));
    EXPECT_EQ(1, scene->IsControllableGroup(drobble2));
    EXPECT_EQ(0, scene->IsControllableGroup(flying));
    EXPECT_EQ(0, scene->IsControllableGroup(spent));
    EXPECT_EQ(0, scene->IsControllableGroup(bomb));
    // Rebuilding also starts this timer, a side effect to keep when the method changes.
    EXPECT_TRUE(gGameTimers[kTimerControllableRebuild].IsStarted());
}

TEST_F(SceneTest, ControllableRebuildNotesWhetherTheCurrentRoundIsTheLast)
{
    scene->m_Rounds.Add(new CGameRound());
    scene->m_Rounds.Add(new CGameRound());
    struct Case
    {
        int nCurrent;
        int bLast;
    };
    // Of two rounds, index 0 is not the last and index 1 is. The flag is refreshed as part of the
    // rebuild, so each case changes the current round first and rebuilds afterwards.
    for (Case c : {Case{0, 0}, Case{1, 1}})
    {
        scene->m_nCurrentRound = c.nCurrent;
        scene->RebuildControllableGroups();
        EXPECT_EQ(c.bLast, scene->m_bLastRound) << "round " << c.nCurrent;
    }
}

TEST_F(SceneTest, NearestGroupSearchSkipsPlainGroupsAndTheExcludedOne)
{
    // The last argument decides whether a group is a candidate, not its jelly type. The drobble
    // named excluded has 1 there and is found once it is no longer excluded, while this one has 0
    // and is passed over although it is the closest, at distance 1.
    CPowderGroup* plainClose = NewGroup(JELLY_DROBBLE, 0, D3DXVECTOR2(1, 0), 0);
    CPowderGroup* excluded = NewGroup(JELLY_DROBBLE, 0, D3DXVECTOR2(2, 0), 1);
    CPowderGroup* far = NewGroup(JELLY_BOMB, 0, D3DXVECTOR2(50, 0), 1);
    CPowderGroup* tieFirst = NewGroup(JELLY_COIN, 0, D3DXVECTOR2(0, 10), 1);
    CPowderGroup* tieSecond = NewGroup(JELLY_COIN, 0, D3DXVECTOR2(10, 0), 1);
    (void)plainClose;
    (void)far;
    (void)tieSecond;

    // Both coins are 10 away from the origin and the one created first wins, so a later group has
    // to be strictly nearer to replace the best found so far.
    EXPECT_EQ(tieFirst, scene->FindNearestGroup(D3DXVECTOR2(0, 0), excluded));
    EXPECT_EQ(excluded, scene->FindNearestGroup(D3DXVECTOR2(0, 0), nullptr));
    // Seen from (60, 0) the bomb is 10 away, against 50 for the coin at (10, 0) and about 61 for
    // the one at (0, 10).
    EXPECT_EQ(far, scene->FindNearestGroup(D3DXVECTOR2(60, 0), excluded));
}

TEST_F(SceneTest, NearestGroupIsNullWithoutBombsOrCoins)
{
    NewGroup(JELLY_DROBBLE, 0, D3DXVECTOR2(0, 0), 0);
    CPowderGroup* only = NewGroup(JELLY_BOMB, 0, D3DXVECTOR2(5, 5), 2);
    // The bomb is the only candidate and it is excluded, so nothing remains. Callers have to
    // expect null even when the scene has groups.
    EXPECT_EQ(nullptr, scene->FindNearestGroup(D3DXVECTOR2(0, 0), only));
}

TEST_F(SceneTest, MarkedGroupIsTheFirstWithTheOverrideColour)
{
    NewGroup(JELLY_DROBBLE);
    EXPECT_EQ(nullptr, scene->FindMarkedGroup());
    CPowderGroup* first = NewGroup(JELLY_DROBBLE);
    CPowderGroup* second = NewGroup(JELLY_DROBBLE);
    first->SetFlags(GROUP_FLAG_OVERRIDE_COLOR);
    // The extra flag shows that the colour flag is tested as one bit among others. Both groups
    // carry it, so the order in the group list decides.
    second->SetFlags(GROUP_FLAG_OVERRIDE_COLOR | GROUP_FLAG_STRUCK);
    EXPECT_EQ(first, scene->FindMarkedGroup());
}

TEST_F(SceneTest, ControlledGroupsAreFoundThroughTheCountedControllersOnly)
{
    CPowderGroup* a = NewGroup(JELLY_DROBBLE);
    CPowderGroup* b = NewGroup(JELLY_DROBBLE);
    scene->m_apControllers[0] = new CPlayerController(0, -1);
    scene->m_apControllers[1] = new CPlayerController(1, -1);
    scene->m_nControllers = 2;
    scene->m_apControllers[1]->m_pGroup = b;

    EXPECT_EQ(1, scene->IsGroupControlled(b));
    EXPECT_EQ(scene->m_apControllers[1], scene->FindControllerOfGroup(b));
    EXPECT_EQ(0, scene->IsGroupControlled(a));
    EXPECT_EQ(nullptr, scene->FindControllerOfGroup(a));

    // Slot 1 still points at its controller, whose group is still b, but the count now ends the
    // search after slot 0. Code that adds or drops a controller must keep m_nControllers in step
    // with the array.
    scene->m_nControllers = 1;
    EXPECT_EQ(0, scene->IsGroupControlled(b));
}

TEST_F(SceneTest, IdleOnlyWithoutPendingGroupsAndEntryFlights)
{
    NewGroup(JELLY_DROBBLE);
    EXPECT_EQ(1, scene->IsIdle());
    // The pending flag alone makes the scene busy, even though the only group present is at rest.
    scene->m_bGroupsPending = 1;
    EXPECT_EQ(0, scene->IsIdle());
    scene->m_bGroupsPending = 0;
    CPowderGroup* arriving = NewGroup(JELLY_DROBBLE, GROUP_STATE_ENTRY_FLIGHT);
    EXPECT_EQ(0, scene->IsIdle());
    // The state is written directly to show that a spent action does not keep the scene busy,
    // whereas an entry flight does.
    arriving->m_nState = GROUP_STATE_AFTER_ACTION;
    EXPECT_EQ(1, scene->IsIdle());
}

// Records which groups were told about a removal.
class SpyGroup : public CPowderGroup
{
public:
    void OnGroupRemoved(CPowderGroup* pRemoved) override
    {
        told.push_back(pRemoved);
        // The base handling still runs, so spying does not change how a group reacts to the
        // removal.
        CPowderGroup::OnGroupRemoved(pRemoved);
    }
    std::vector<CPowderGroup*> told;
};

TEST_F(SceneTest, RemovingAGroupKeepsTheOrderAndTellsEveryGroup)
{
    // These groups live on the stack instead of in the scene's pool, so they have to be taken out
    // of the scene's group lists again before the test ends.
    SpyGroup a;
    SpyGroup b;
    SpyGroup c;
    for (CPowderGroup* g :
         {static_cast<CPowderGroup*>(&a), static_cast<CPowderGroup*>(&b), static_cast<CPowderGroup*>(&c)})
    {
        scene->m_Groups.Add(g);
        scene->m_ControllableGroups.Add(g);
    }
    // Sizes the pressure matrix for three groups, 3 x 3 = 9 entries, so that the 4 entries
    // expected after the removal show that it was resized.
    scene->UpdateGroupPressure(1);

    scene->RemovePowderGroup(&a);
    EXPECT_EQ((std::vector<CPowderGroup*>{&b, &c}), ListOf(scene->m_Groups));
    EXPECT_EQ((std::vector<CPowderGroup*>{&b, &c}), ListOf(scene->m_ControllableGroups));
    EXPECT_EQ((std::vector<CPowderGroup*>{&a}), ListOf(scene->m_RemovedGroups));
    EXPECT_EQ((std::vector<CPowderGroup*>{&a}), b.told);
    EXPECT_EQ((std::vector<CPowderGroup*>{&a}), c.told);
    // The removed group is told of its own removal too, so an override of OnGroupRemoved must cope
    // with being passed itself.
    EXPECT_EQ((std::vector<CPowderGroup*>{&a}), a.told);
    // The groups behind the gap move up and their indices follow: b goes to 0 and c to 1.
    EXPECT_EQ(0, b.m_nSceneIndex);
    EXPECT_EQ(1, c.m_nSceneIndex);
    EXPECT_EQ(4, scene->m_GroupPressure.GetSize());

    // Gone already: the lists stay as they are and the group is parked once.
    scene->RemovePowderGroup(&a);
    EXPECT_EQ((std::vector<CPowderGroup*>{&b, &c}), ListOf(scene->m_Groups));
    EXPECT_EQ((std::vector<CPowderGroup*>{&a}), ListOf(scene->m_RemovedGroups));

    // The groups are locals and are destroyed when the body ends, before the fixture is torn down,
    // so neither of these lists may still point at them.
    scene->m_Groups.Resize(0);
    scene->m_RemovedGroups.Resize(0);
}

TEST_F(SceneTest, FlushingRemovedGroupsReturnsTheirRecordsToThePool)
{
    CPowderGroup* a = NewGroup(JELLY_DROBBLE);
    CPowderGroup* b = NewGroup(JELLY_DROBBLE);
    NewGroup(JELLY_DROBBLE);
    scene->RemovePowderGroup(a);
    scene->RemovePowderGroup(b);
    // Removed groups keep their pool records until the flush, so all 3 still count as used;
    // flushing frees two and leaves 1.
    EXPECT_EQ(3, scene->m_GroupPool.GetUsedCount());
    scene->FlushRemovedGroups();
    EXPECT_EQ(1, scene->m_GroupPool.GetUsedCount());
    EXPECT_TRUE(scene->m_RemovedGroups.IsEmpty());
}

TEST_F(SceneTest, GroupPressureIsZeroedOnResetAndHalvedOtherwise)
{
    NewGroup(JELLY_DROBBLE);
    NewGroup(JELLY_BOMB);
    scene->UpdateGroupPressure(1);
    ASSERT_EQ(4, scene->m_GroupPressure.GetSize());
    // The entries become 0, 8, 16 and 24, so one halving gives 4 at index 1 and 12 at index 3.
    // With an argument of 1 the update clears them instead.
    for (int i = 0; i < 4; ++i)
        scene->m_GroupPressure.Add(i, 8.0f * static_cast<float>(i));
    scene->UpdateGroupPressure(0);
    EXPECT_FLOAT_EQ(4.0f, scene->m_GroupPressure[1]);
    EXPECT_FLOAT_EQ(12.0f, scene->m_GroupPressure[3]);
    scene->UpdateGroupPressure(1);
    for (float f : scene->m_GroupPressure)
        EXPECT_EQ(0.0f, f);
}

// Only entries that were added to are halved each substep; the matrix must still equal halving every
// entry, through entries that fade to zero and come back, and across a change in the group count.
TEST_F(SceneTest, GroupPressureHalvingEqualsHalvingEveryEntry)
{
    for (int i = 0; i < 5; ++i)
        NewGroup(i % 2 ? JELLY_BOMB : JELLY_DROBBLE);
    scene->UpdateGroupPressure(1);
    // A plain model of the matrix, 25 entries for five groups, in which every entry is halved at
    // each step.
    std::vector<float> reference(25, 0.0f);
    std::uint32_t dwSeed = 12345u;
    for (int step = 0; step < 600; ++step)
    {
        // Bursts of pressure with long quiet spells, so entries fade out completely and return.
        const int nAdds = (step / 100) % 2 == 0 ? static_cast<int>(dwSeed % 4u) : 0;
        for (int k = 0; k < nAdds; ++k)
        {
            // Unsigned arithmetic wraps around by definition, and the seed is fixed, so each run
            // makes the same additions.
            dwSeed = dwSeed * 1664525u + 1013904223u;
            const int nIndex = static_cast<int>((dwSeed >> 8) % 25u);
            // Small enough to fade through the subnormals to zero within a quiet spell.
            const float fValue = static_cast<float>((dwSeed >> 16) % 1000u) * 1e-30f;
            // Model and matrix receive the same values in the same order, so rounding agrees and
            // the comparison below can ask for exact equality.
            reference[static_cast<std::size_t>(nIndex)] += fValue;
            scene->m_GroupPressure.Add(nIndex, fValue);
        }
        scene->UpdateGroupPressure(0);
        for (float& f : reference)
            f *= 0.5f;
        for (int i = 0; i < 25; ++i)
            ASSERT_EQ(reference[static_cast<std::size_t>(i)], scene->m_GroupPressure[i])
                << "step " << step << " entry " << i;
        // The seed must advance outside the loop above as well. It starts at 12345, which gives
        // one addition; that single draw would leave a multiple of 4, so the next step would add
        // nothing, the seed would stand still and no pressure would ever be added again.
        dwSeed = dwSeed * 1664525u + 1013904223u;
    }
    // A value near 1e-27 needs about 60 halvings to drop below the smallest subnormal float, about
    // 1.4e-45, and the last quiet spell has 100 steps.
    for (float f : reference)
        ASSERT_EQ(0.0f, f) << "the last quiet spell let every entry fade out";
    // One group more without a reset: every entry is halved where it lies, then tracked anew.
    NewGroup(JELLY_BOMB);
    // Added while the matrix still has 25 entries. The next update grows it to 6 x 6 = 36 and must
    // also halve this entry, from 64 to 32.
    scene->m_GroupPressure.Add(0, 64.0f);
    scene->UpdateGroupPressure(0);
    ASSERT_EQ(36, scene->m_GroupPressure.GetSize());
    EXPECT_EQ(32.0f, scene->m_GroupPressure[0]);
    // Index 35 exists only since the matrix grew. Halving it to 4 while entry 0 goes from 32 to 16
    // shows that old and new entries are both tracked after the change.
    scene->m_GroupPressure.Add(35, 8.0f);
    scene->UpdateGroupPressure(0);
    EXPECT_EQ(16.0f, scene->m_GroupPressure[0]);
    EXPECT_EQ(4.0f, scene->m_GroupPressure[35]);
}

// --- Lines, layers, balls

TEST_F(SceneTest, LinesAreFoundByNameWithoutRegardToCaseFirstOneWins)
{
    auto* ramp = new CLineObject();
    ramp->m_Name = "Ramp";
    auto* lift = new CLineObject();
    lift->m_Name = "Lift";
    // The name differs from the first line's only in case, so a search has two matches and the
    // order of adding decides. Both lines stay listed, as the count of 3 confirms.
    auto* ramp2 = new CLineObject();
    ramp2->m_Name = "RAMP";
    for (CLineObject* pLine : {ramp, lift, ramp2})
        scene->AddLineObject(pLine);

    EXPECT_EQ(ramp, scene->FindLineObjectByName("rAmP"));
    EXPECT_EQ(lift, scene->FindLineObjectByName("lift"));
    EXPECT_EQ(nullptr, scene->FindLineObjectByName("Slide0"));
    EXPECT_EQ(3, scene->m_LineObjects.GetSize());
}

TEST_F(SceneTest, AddedLinesRegisterEverySegmentInTheGrid)
{
    // The grid is put in place before the line is added, because adding is what registers the
    // segments.
    scene->m_pGrid = new GridHolder(-50.0f, -50.0f, 1970.0f, 1130.0f, 200, 120);
    auto* pLine = new CLineObject();
    const D3DXVECTOR2 points[] = {D3DXVECTOR2(100, 100), D3DXVECTOR2(300, 100), D3DXVECTOR2(300, 250)};
    pLine->SetPoints(points, 3, 1.0f);
    scene->AddLineObject(pLine);
    for (std::uint32_t i = 0; i < pLine->m_dwNumLines; ++i)
        EXPECT_TRUE(pLine->GetGridInfo(i).m_Range.IsRegistered()) << "segment " << i;
}

// With no layer or just one the result is null, so callers have to check it. Once there are two,
// the second is the main layer.
TEST_F(SceneTest, MainLayerNeedsTwoLayers)
{
    EXPECT_EQ(nullptr, scene->GetMainLayer());
    scene->m_Layers.Add(new CGraphicsLayer());
    EXPECT_EQ(nullptr, scene->GetMainLayer());
    auto* pMain = new CGraphicsLayer();
    scene->m_Layers.Add(pMain);
    EXPECT_EQ(pMain, scene->GetMainLayer());
}

TEST_F(SceneTest, BasicBallsJoinAndLeaveTheWorldAndTheGrid)
{
    scene->m_pGrid = new GridHolder(-50.0f, -50.0f, 1970.0f, 1130.0f, 200, 120);
    CPowderPhysics& physics = *scene->m_pPhysics;
    CBasicBall* a = physics.CreateBall(D3DXVECTOR2(100, 100), 2.5f, 1.0f);
    CBasicBall* b = physics.CreateBall(D3DXVECTOR2(200, 100), 2.5f, 1.0f);
    scene->AddBasicBall(a);
    scene->AddBasicBall(b);
    EXPECT_EQ(2, physics.m_Balls.GetSize());
    EXPECT_EQ(2, physics.m_BallList.GetCount());
    EXPECT_NE(nullptr, a->m_pListNode);
    // An added ball is held in three places: the world's ball array, its linked list through
    // m_pListNode, and the grid. Adding and removing have to keep them in agreement.
    EXPECT_TRUE(a->m_GridRange.IsRegistered());

    scene->RemoveBasicBall(a);
    EXPECT_EQ(1, physics.m_Balls.GetSize());
    EXPECT_EQ(b, physics.m_Balls[0]);
    EXPECT_EQ(1, physics.m_BallList.GetCount());
    EXPECT_EQ(nullptr, a->m_pListNode);
    // Removal also gives the ball's record back to the pool, so one of the two created stays in
    // use.
    EXPECT_EQ(1, physics.m_BallPool.GetUsedCount());
}

} // namespace
