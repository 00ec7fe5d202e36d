#include "powder/App/GameManager.h"
#include "powder/App/GameTimer.h"
#include "powder/Overlays/GameHUD.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/tests/SceneFixture.h"
#include "testkit/AssertCatcher.h"
#include "testkit/game/RecordingScoringSeams.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Writes what a group sees of the scene whenever the removal bookkeeping calls it, into one shared
// journal, so the order of the side effects can be read back.
class JournalGroup : public CPowderGroup
{
public:
    JournalGroup(std::string name, std::vector<std::string>& journal, CGameScene& scene)
        : m_Name(std::move(name)), m_Journal(journal), m_Scene(scene)
    {
    }
    void OnGroupRemoved(CPowderGroup* pRemoved) override
    {
        const auto* pGone = static_cast<JournalGroup*>(pRemoved);
        m_Journal.push_back(m_Name + " told " + pGone->m_Name + State(pRemoved));
    }
    void Release() override { m_Journal.push_back(m_Name + " released" + State(this)); }
    void Burst(int, int, int, int) override { m_Journal.push_back(m_Name + " burst"); }

private:
    // Whether the group is still active, controllable, parked for the pool, and the pressure size.
    std::string State(CPowderGroup* pGroup) const
    {
        return std::string(" active=") + (m_Scene.m_Groups.Find(pGroup) >= 0 ? "1" : "0") +
               " pickable=" + (m_Scene.m_ControllableGroups.Find(pGroup) >= 0 ? "1" : "0") +
               " parked=" + (m_Scene.m_RemovedGroups.Find(pGroup) >= 0 ? "1" : "0") +
               " pressure=" + std::to_string(m_Scene.m_GroupPressure.GetSize());
    }
    std::string m_Name;
    std::vector<std::string>& m_Journal;
    CGameScene& m_Scene;
};

TEST_F(SceneTest, RemovingAGroupRunsItsSideEffectsInOrder)
{
    std::vector<std::string> journal;
    JournalGroup a("a", journal, *scene);
    JournalGroup b("b", journal, *scene);
    JournalGroup c("c", journal, *scene);
    for (CPowderGroup* pGroup :
         {static_cast<CPowderGroup*>(&a), static_cast<CPowderGroup*>(&b), static_cast<CPowderGroup*>(&c)})
    {
        scene->m_Groups.Add(pGroup);
        scene->m_ControllableGroups.Add(pGroup);
    }
    scene->UpdateGroupPressure(1);

    scene->RemovePowderGroup(&b);
    // Out of both lists before anyone hears of it; the others in list order, then the group itself;
    // the pressure matrix is resized and the group parked before it lets go of its contents.
    const std::vector<std::string> expected = {
        "a told b active=0 pickable=0 parked=0 pressure=9",
        "c told b active=0 pickable=0 parked=0 pressure=9",
        "b told b active=0 pickable=0 parked=0 pressure=9",
        "b released active=0 pickable=0 parked=1 pressure=4",
    };
    EXPECT_EQ(expected, journal);
    EXPECT_EQ(0, a.m_nSceneIndex);
    EXPECT_EQ(1, c.m_nSceneIndex);
    scene->m_Groups.Resize(0);
    scene->m_ControllableGroups.Resize(0);
    scene->m_RemovedGroups.Resize(0);
}

// A group made from one powder ball takes its record from the scene's group pool and holds the body;
// when the pool is used up there is none, and nothing is taken.
TEST_F(SceneTest, AGroupMadeFromAPowderBallComesFromThePoolOrNotAtAll)
{
    CPowderBall* pBomb = NewPowder(JELLY_BOMB);
    CPowderGroup* pGroup = scene->CreateGroup(pBomb);
    ASSERT_NE(nullptr, pGroup);
    EXPECT_EQ(1, scene->m_GroupPool.GetUsedCount());
    ASSERT_EQ(1, pGroup->m_Powders.GetSize());
    EXPECT_EQ(pBomb, pGroup->m_Powders[0]);
    EXPECT_EQ(JELLY_BOMB, pGroup->m_nJellyType);
    EXPECT_TRUE(scene->m_Groups.IsEmpty()) << "made, not yet in play";
    EXPECT_EQ(nullptr, scene->CreateGroup(nullptr));

    while (scene->m_GroupPool.GetUsedCount() < kPoolRecords)
        scene->m_GroupPool.Allocate(1);
    EXPECT_EQ(nullptr, scene->CreateGroup(NewPowder()));
}

TEST_F(SceneTest, ScoreIsMultipliedOnlyByAComboRushCombo)
{
    scene->AddScore(1234, false, nullptr, 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(1234, scene->m_nScore);
    EXPECT_EQ(1, scene->GetScoreMultiplier());

    scene->m_pStuntTracker = new CScoreCombo();
    scene->m_pStuntTracker->m_nComboCount = 3;
    EXPECT_EQ(1, scene->GetScoreMultiplier());
    scene->m_pStuntTracker->m_bComboRush = 1;
    scene->AddScore(1234, false, nullptr, 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(1234 + 3702, scene->m_nScore);

    // A shown score is counted, and drawn where the digit font is there to draw it.
    const D3DXVECTOR2 vAt(10.0f, 20.0f);
    scene->AddScore(1, true, &vAt, 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(1234 + 3702 + 3, scene->m_nScore);
    {
        CRecordingFloatingDigits digits;
        scene->AddScore(1234, true, &vAt, 2.0f, 0xFF00FF00u);
        ASSERT_EQ(1u, digits.m_Digits.size());
        EXPECT_EQ("3,702", digits.m_Digits[0].text);
        EXPECT_EQ(D3DXVECTOR3(10.0f, 20.0f, 20.0f), digits.m_Digits[0].vPos);
        EXPECT_EQ(D3DXVECTOR3(0.0f, 20.0f, 0.0f), digits.m_Digits[0].vVelocity);
        EXPECT_EQ(5.0f, digits.m_Digits[0].fSize);
        EXPECT_EQ(1.5f, digits.m_Digits[0].fLife);
        EXPECT_EQ(0xFF00FF00u, digits.m_Digits[0].dwColor);
    }
    EXPECT_EQ(1234 + 3702 + 3 + 3702, scene->m_nScore);
    // Shown without a position: counted, nothing drawn.
    scene->AddScore(1, true, nullptr, 1.0f, 0xFFFFFFFFu);
    EXPECT_EQ(1234 + 3702 + 6 + 3702, scene->m_nScore);
}

TEST_F(SceneTest, ScoreSaturatesInsteadOfWrapping)
{
    scene->m_nScore = 2147483000;
    scene->AddScore(1000000, false, nullptr, 1.0f, 0u);
    EXPECT_EQ(2147483647, scene->m_nScore);
}

// Leftover groups at the end of a round, on a game clock the test advances.
class LeftoverTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        gGlobalGameManager = &manager;
        scene->m_nGameMode = GAME_MODE_MASTER_SHOTS;
    }
    void TearDown() override
    {
        scene->m_Groups.Resize(0);
        scene->m_ControllableGroups.Resize(0);
        gGlobalGameManager = nullptr;
        SceneTest::TearDown();
    }
    JournalGroup* AddLeftover(const char* pszName, std::uint32_t dwPowders)
    {
        groups.push_back(std::make_unique<JournalGroup>(pszName, journal, *scene));
        JournalGroup* pGroup = groups.back().get();
        pGroup->m_dwNumPowders = dwPowders;
        scene->m_Groups.Add(pGroup);
        return pGroup;
    }
    void RunFramesTo(int nFrame)
    {
        while (manager.m_nFrameCount < nFrame)
        {
            ++manager.m_nFrameCount;
            scene->AwardLeftoverGroups(false);
        }
    }
    CGameManager manager;
    CRecordingSoundPlayer sounds;
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<JournalGroup>> groups;
};

TEST_F(LeftoverTest, GroupsPayOneEveryHalfSecondAfterTheFirstSecond)
{
    AddLeftover("a", 3);
    AddLeftover("b", 3);
    scene->RebuildControllableGroups();
    // 1.5 s on the game clock is 89 whole frames.
    RunFramesTo(88);
    EXPECT_EQ(0, scene->m_nScore);
    RunFramesTo(89);
    EXPECT_EQ(6000, scene->m_nScore);
    EXPECT_EQ((std::vector<std::string>{"a burst"}), journal);
    RunFramesTo(119);
    EXPECT_EQ(18000, scene->m_nScore);
    EXPECT_EQ(2, scene->m_nLeftoverCount);
    EXPECT_TRUE(scene->m_ControllableGroups.IsEmpty());
    EXPECT_EQ((std::vector<int>{82, 67, 66, 18, 82, 67, 66, 18}), sounds.PlayedIds());
}

TEST_F(LeftoverTest, PayingNowSettlesEveryGroupWithoutTheCheers)
{
    for (const char* pszName : {"a", "b", "c", "d"})
        AddLeftover(pszName, 1);
    scene->RebuildControllableGroups();
    scene->AwardLeftoverGroups(true);
    EXPECT_EQ(2000 + 4000 + 8000 + 8000, scene->m_nScore);
    EXPECT_EQ((std::vector<int>{82, 82, 82, 82}), sounds.PlayedIds());
    EXPECT_TRUE(scene->m_ControllableGroups.IsEmpty());
}

TEST_F(LeftoverTest, RecordedAttemptsPayNoBonus)
{
    AddLeftover("a", 3);
    scene->RebuildControllableGroups();
    scene->m_bRecording = 1;
    RunFramesTo(120);
    scene->m_bRecording = 0;
    EXPECT_EQ(0, scene->m_nScore);
    EXPECT_TRUE(journal.empty());
}

} // namespace
