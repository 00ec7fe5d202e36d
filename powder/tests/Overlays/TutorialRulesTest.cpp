// The tutorial elements' rules on a bare scene with hand-moved groups: flip barriers, enforcers, the
// talk bubbles' typing and tip, the sequenced bubble's hold and voice, the hints and the fade.

#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/Bodies/ActionEnvelope.h"
#include "powder/Bodies/ActionModes.h"
#include "powder/Bodies/JellyType.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Overlays/Tutorials/ShownTutorials.h"
#include "powder/Overlays/Tutorials/SpecialTutorialLoader.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Overlays/Tutorials/TutorialEnforcer.h"
#include "powder/Overlays/Tutorials/TutorialFiring.h"
#include "powder/Overlays/Tutorials/TutorialFlipBarrier.h"
#include "powder/Player/PlayerController.h"
#include "powder/Round/GameRound.h"
#include "powder/Scene/GameScene.h"
#include "testkit/game/RecordingAppServices.h"
#include "testkit/game/RecordingCamera.h"
#include "testkit/game/RecordingFace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Notes the popups asked for, and opens them as the game does.
class CRecordingBillboards final : public CBillboardManager
{
public:
    // The request is stored before it is passed on, so m_Popups counts what the rules asked for,
    // even if the base were to turn it down. A null text is stored as an empty string, since a
    // std::string cannot be built from null.
    void ShowBillboard(int nType, const char* pszText, const D3DXVECTOR2& vBody) override
    {
        m_Popups.push_back({nType, pszText ? pszText : "", vBody});
        CBillboardManager::ShowBillboard(nType, pszText, vBody);
    }
    struct TPopup
    {
        int nType;
        std::string text;
        D3DXVECTOR2 vAt;
    };
    // Requests stand in the order they came. Nothing here clears the list; a test gets an empty
    // one because SetUp builds a new manager.
    std::vector<TPopup> m_Popups;
};

// A bare scene with one player, one round and a recording camera and popup manager. Tests place
// groups and elements by hand and call Update themselves, so one call stands for one frame of
// kFrame seconds and no physics moves anything in between.
class TutorialScene : public ::testing::Test
{
protected:
    // Builds the whole scene from nothing and replaces the pointers below, because table tests
    // call TearDown and SetUp again for each row. Anything a row must not inherit from the one
    // before has to be set up here.
    void SetUp() override
    {
        scene = std::make_unique<CGameScene>();
        scene->m_pSprites = new CTempSpriteList();
        camera = new CRecordingCamera();
        // The reach the pausing bubble starts from: the test of that bubble expects an orbit of
        // 600, which is 300 less than this.
        camera->m_fOrbitReach = 900.0f;
        scene->m_pCamera = camera;
        // The play area runs from 0 to 2000 and from 0 to 1200, so its centre is (1000, 600).
        // Popup positions expected by the tests are worked out from these bounds.
        scene->m_fLeft = 0.0f;
        scene->m_fRight = 2000.0f;
        scene->m_fBottom = 0.0f;
        scene->m_fTop = 1200.0f;
        scene->m_fFrameTime = kFrame;
        controller = new CPlayerController(0, -1);
        scene->m_apControllers[0] = controller;
        scene->m_nControllers = 1;
        // One move counts as made, so the try is under way. With zero moves a barrier's Update
        // clears its triggered flag, which would hide the result the tests look for.
        controller->m_nRoundMoves = 1;
        round = new CGameRound();
        scene->m_Rounds.Add(round);
        scene->m_pCurrentRound = round;
        billboards = new CRecordingBillboards();
        // From here on the code under test reaches the recorder when it asks for a popup. The
        // fixture keeps its own pointer only to read the record.
        InstallBillboardManager(billboards);
    }
    void TearDown() override
    {
        // A test's face is a member of a derived fixture and is destroyed before the groups held
        // in this base class. Clearing the pointers keeps a group from outliving the face it
        // refers to.
        for (CPowderGroup* pGroup : scene->m_Groups)
            pGroup->m_pFace = nullptr;
        // The groups belong to the `groups` vector, so the scene has to let go of them before it
        // is destroyed. The vector itself is not emptied, so groups of earlier table rows live on
        // until the fixture goes.
        scene->m_Groups.RemoveAll();
        scene.reset();
    }

    // Places a group with the movement of one frame already done: from vFrom, its previous centre,
    // to vTo, its centre now. Equal points give a group that stands still. The returned pointer is
    // owned by the fixture, not by the caller.
    CPowderGroup* AddGroup(int nJelly, int nState, const D3DXVECTOR2& vFrom, const D3DXVECTOR2& vTo)
    {
        groups.push_back(std::make_unique<CPowderGroup>());
        CPowderGroup* pGroup = groups.back().get();
        pGroup->m_nJellyType = nJelly;
        pGroup->m_nState = nState;
        pGroup->m_vPrevCentre = vFrom;
        pGroup->m_vCentre = vTo;
        scene->m_Groups.Add(pGroup);
        return pGroup;
    }

    // Creates the element on the heap and hands it to the current round's list, whose DeleteAll
    // some tests use to drop it. It is not put on the scene's own element list; the fade test does
    // that by hand.
    template <typename T> T* AddElement()
    {
        auto* pElement = new T();
        pElement->m_pRound = round;
        round->m_TutorialElements.Add(pElement);
        return pElement;
    }

    // Stands in for the player closing the popup. No frames run for the sprite here, so its
    // pointer is cleared by hand; otherwise the rules would still find a popup open.
    void ClosePopup()
    {
        billboards->CloseBillboard();
        // The popup's sprite fades away; the open popup is forgotten at once.
        billboards->m_pPopupSprite = nullptr;
    }

    // The time step of one Update. Delays in the tests come in multiples of it: 6 frames are 0.18
    // s, 7 frames are 0.21 s.
    static constexpr float kFrame = 0.03f;
    std::unique_ptr<CGameScene> scene;
    CRecordingCamera* camera = nullptr;
    CPlayerController* controller = nullptr;
    CGameRound* round = nullptr;
    CRecordingBillboards* billboards = nullptr;
    // Owns the groups; the scene, the controller and the bubbles hold plain pointers to them.
    std::vector<std::unique_ptr<CPowderGroup>> groups;
};

// A vertical barrier at x 1000 from y 750 to 1250 (scale 5, 500 units): its arrows point to +x, so a
// crossing runs from x > 1000 to x < 1000.
TEST_F(TutorialScene, FlipBarriersFireOnACrossingAlongTheirArrowsByTheirKind)
{
    struct TCase
    {
        const char* pszWhat;
        int nBarrierKind;
        int nJelly;
        int nState;
        int bActed;
        D3DXVECTOR2 vFrom;
        D3DXVECTOR2 vTo;
        float fFlipTimer;
        int nExpectedPopup; // 0: does not fire
    };
    // The step from a to b crosses x 1000 at y 800, inside the barrier's span of 750 to 1250. The
    // row past the upper end crosses at y 1260, 10 units too high. Rows that use a and b and still
    // do not fire fail on direction, kind, state or timer, not on place.
    const D3DXVECTOR2 a(1010.0f, 800.0f);
    const D3DXVECTOR2 b(990.0f, 800.0f);
    const TCase cases[] = {
        {"any Drobble, along the arrows", kBarrierForAnyDrobble, JELLY_DROBBLE, 0, 0, a, b, 0.0f, 12},
        {"against the arrows", kBarrierForAnyDrobble, JELLY_DROBBLE, 0, 0, b, a, 0.0f, 0},
        {"past the upper end", kBarrierForAnyDrobble, JELLY_DROBBLE, 0, 0, D3DXVECTOR2(1010.0f, 1260.0f),
         D3DXVECTOR2(990.0f, 1260.0f), 0.0f, 0},
        {"during a flip", kBarrierForAnyDrobble, JELLY_DROBBLE, 0, 0, a, b, 0.5f, 0},
        {"in its entry flight", kBarrierForAnyDrobble, JELLY_DROBBLE, GROUP_STATE_ENTRY_FLIGHT, 0, a, b, 0.0f,
         0},
        {"a bomb at an any-Drobble barrier", kBarrierForAnyDrobble, JELLY_BOMB, 0, 0, a, b, 0.0f, 0},
        {"a Drobble at a bomb barrier", kBarrierForBombs, JELLY_DROBBLE, 0, 0, a, b, 0.0f, 0},
        {"a bomb at a bomb barrier", kBarrierForBombs, JELLY_BOMB, 0, 0, a, b, 0.0f, 13},
        {"spinning after its action", kBarrierForSpinning, JELLY_DROBBLE, GROUP_STATE_AFTER_ACTION, 1, a, b,
         0.0f, 13},
        {"not spinning", kBarrierForSpinning, JELLY_DROBBLE, 0, 1, a, b, 0.0f, 0},
        {"slammed", kBarrierForSlammed, JELLY_DROBBLE, 0, 1, a, b, 0.0f, 13},
        {"not slammed", kBarrierForSlammed, JELLY_DROBBLE, 0, 0, a, b, 0.0f, 0},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        // Google Test runs SetUp once per test, not per row, so the row rebuilds the scene itself.
        // The last scene is left for the closing TearDown of the framework.
        TearDown();
        SetUp();
        auto* pBarrier = AddElement<CTutorialFlipBarrier>();
        pBarrier->m_nBarrierKind = c.nBarrierKind;
        pBarrier->m_vPos = D3DXVECTOR2(1000.0f, 1000.0f);
        pBarrier->m_vDir = D3DXVECTOR2(0.0f, 1.0f);
        CPowderGroup* pGroup = AddGroup(c.nJelly, c.nState, c.vFrom, c.vTo);
        pGroup->m_bActed = c.bActed;
        scene->m_fFlipTimer = c.fFlipTimer;
        // One Update is enough, because the crossing is judged from the group's previous and
        // present centres, both already set.
        pBarrier->Update();
        if (c.nExpectedPopup == 0)
        {
            EXPECT_TRUE(billboards->m_Popups.empty());
            EXPECT_EQ(0, pBarrier->m_bTriggered);
            continue;
        }
        ASSERT_EQ(1u, billboards->m_Popups.size());
        EXPECT_EQ(c.nExpectedPopup, billboards->m_Popups[0].nType);
        EXPECT_EQ("Press Flip now!", billboards->m_Popups[0].text);
        // Upper half of the play area: the popup stands 300 units below the group.
        EXPECT_FLOAT_EQ(800.0f - 300.0f, billboards->m_Popups[0].vAt.y);
        EXPECT_EQ(1, pBarrier->m_bTriggered);
        EXPECT_EQ(1, pBarrier->IsActive());
        // Popup 13 goes with a pending flip, while the any-Drobble barrier shows popup 12 and
        // leaves the pending flag at 0.
        EXPECT_EQ(c.nExpectedPopup == 13 ? 1 : 0, scene->m_nFlipPending) << "kinds 0 to 2 ask for a flip";
        // Only the any-Drobble barrier holds back the end of the round once it has fired; the
        // other kinds in the table let it end.
        EXPECT_EQ(c.nBarrierKind == kBarrierForAnyDrobble ? 1 : 0, pBarrier->BlocksRoundEnd());
    }
}

TEST_F(TutorialScene, ABarrierOpensOnePopupForTwoGroupsAndItsLinkedBubbleTakesThePopup)
{
    auto* pBarrier = AddElement<CTutorialFlipBarrier>();
    pBarrier->m_nBarrierKind = kBarrierForBombs;
    pBarrier->m_vPos = D3DXVECTOR2(1000.0f, 400.0f);
    pBarrier->m_vDir = D3DXVECTOR2(0.0f, 1.0f);
    auto* pTip = AddElement<CTipTalkBubble>();
    pTip->m_nAppearKind = kAppearOnBarrier;
    // With a linked bubble the barrier asks for the linked kind of popup, with empty text, and
    // places it at the bubble instead of near the group.
    pTip->LinkTo(pBarrier);
    pTip->m_vPos = D3DXVECTOR2(300.0f, 200.0f);
    // The barrier spans y 150 to 650 here (400 plus or minus 250), so both bombs cross it in the
    // same Update, at 400 and at 450. Either alone would open the popup.
    AddGroup(JELLY_BOMB, 0, D3DXVECTOR2(1010.0f, 400.0f), D3DXVECTOR2(990.0f, 400.0f));
    AddGroup(JELLY_BOMB, 0, D3DXVECTOR2(1010.0f, 450.0f), D3DXVECTOR2(990.0f, 450.0f));
    pBarrier->Update();
    ASSERT_EQ(1u, billboards->m_Popups.size()) << "the second group finds the popup open";
    EXPECT_EQ(kLinkedFlipPopup, billboards->m_Popups[0].nType);
    EXPECT_EQ("", billboards->m_Popups[0].text);
    EXPECT_FLOAT_EQ(300.0f, billboards->m_Popups[0].vAt.x);

    // Active until the popup closes; a new try clears triggered.
    pBarrier->Update();
    EXPECT_EQ(1, pBarrier->IsActive());
    ClosePopup();
    // Zero moves is how the barrier recognises a new try.
    controller->m_nRoundMoves = 0;
    scene->m_nFlipPending = 0;
    // Without this the stored centres would still describe a crossing, and the next Update could
    // fire the barrier again instead of showing it at rest.
    for (CPowderGroup* pGroup : scene->m_Groups)
        pGroup->m_vPrevCentre = pGroup->m_vCentre;
    pBarrier->Update();
    EXPECT_EQ(0, pBarrier->IsActive());
    EXPECT_EQ(0, pBarrier->m_bTriggered);
}

// Frames of 0.03 s: a delay of t fires on the first frame on which more than t has passed.
TEST_F(TutorialScene, EnforcersCountTheirDelayOnlyOnFramesThatMeetTheirRule)
{
    // Each row describes a group that meets the rule, and the counted frame on which the popup
    // must come. 7 frames fit a delay of 0.2 s (0.18 is too little, 0.21 is enough), 4 frames a
    // delay from 0.09 up to less than 0.12, and 2 frames one from 0.03 up to less than 0.06.
    struct TCase
    {
        int nKind;
        int nState;
        int bActed;
        int bStruck;
        float fDistance;
        int nMoves;
        int nFramesToFire;
        int bBlocks;
    };
    const TCase cases[] = {
        {0, GROUP_STATE_AFTER_ACTION, 1, 0, 0.0f, 1, 7, 1},
        {1, GROUP_STATE_AFTER_ACTION, 1, 0, 0.0f, 1, 7, 1},
        {2, GROUP_STATE_AFTER_ACTION, 1, 0, 50.0f, 1, 2, 0},
        {10, GROUP_STATE_NORMAL, 0, 0, 0.0f, 1, 7, 1},
        {11, GROUP_STATE_AFTER_ACTION, 1, 1, 500.0f, 1, 4, 1},
        {12, GROUP_STATE_AFTER_ACTION, 1, 1, 0.0f, 1, 7, 0},
        {13, GROUP_STATE_AFTER_ACTION, 1, 0, 500.0f, 1, 4, 1},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE("enforce kind " + std::to_string(c.nKind));
        TearDown();
        SetUp();
        auto* pEnforcer = AddElement<CTutorialEnforcer>();
        pEnforcer->m_nEnforceKind = c.nKind;
        pEnforcer->m_vPos = D3DXVECTOR2(1000.0f, 600.0f);
        CPowderGroup* pGroup = AddGroup(JELLY_DROBBLE, c.nState, D3DXVECTOR2(1000.0f + c.fDistance, 600.0f),
                                        D3DXVECTOR2(1000.0f + c.fDistance, 600.0f));
        pGroup->m_bActed = c.bActed;
        pGroup->m_bTalent9Used = c.bStruck;
        // The enforcer judges the group the controller holds, so adding the group to the scene
        // would not be enough.
        controller->m_pGroup = pGroup;
        controller->m_nRoundMoves = c.nMoves;
        // Each pass is one frame that counts and one that does not, so a row of 7 has 6 counted
        // frames, 0.18 s, after 12 updates. Were the missed frames counted, 0.36 s would have
        // passed and the popup would be early. Were the count reset by a miss, the next update
        // could not fire.
        for (int n = 1; n < c.nFramesToFire; ++n)
        {
            pEnforcer->Update();
            // A frame that misses the rule is not counted: the air-strike rules see the strike change,
            // the others a group in its entry flight.
            const bool bStrikeRule = c.nKind == 0 || c.nKind == 11 || c.nKind == 12;
            if (bStrikeRule)
                pGroup->m_bTalent9Used = !c.bStruck;
            else
                pGroup->m_nState = GROUP_STATE_ENTRY_FLIGHT;
            pEnforcer->Update();
            // The state and the strike flag go back to the row's values, so the next counted
            // frame, including the firing one after the loop, meets the rule again.
            pGroup->m_nState = c.nState;
            pGroup->m_bTalent9Used = c.bStruck;
        }
        EXPECT_TRUE(billboards->m_Popups.empty()) << "not yet";
        pEnforcer->Update();
        ASSERT_EQ(1u, billboards->m_Popups.size());
        EXPECT_EQ(kEnforcerPopup, billboards->m_Popups[0].nType);
        EXPECT_FLOAT_EQ(1000.0f, billboards->m_Popups[0].vAt.x) << "the centre of the play area";
        EXPECT_EQ(1, pEnforcer->m_bTriggered);
        EXPECT_EQ(c.bBlocks, pEnforcer->BlocksRoundEnd());
    }
}

TEST_F(TutorialScene, AnAirStrikeInsideTheCircleSettlesWhileTheTrainingTipStillFires)
{
    auto* pCircle = AddElement<CTutorialEnforcer>();
    pCircle->m_nEnforceKind = 11;
    pCircle->m_vPos = D3DXVECTOR2(1000.0f, 600.0f);
    auto* pTip = AddElement<CTutorialEnforcer>();
    pTip->m_nEnforceKind = 12;
    // The group stands 10 units from the circle's centre, which is inside. In the table above the
    // same kind fires for a struck group 500 units away.
    CPowderGroup* pGroup = AddGroup(JELLY_DROBBLE, GROUP_STATE_AFTER_ACTION, D3DXVECTOR2(1010.0f, 600.0f),
                                    D3DXVECTOR2(1010.0f, 600.0f));
    pGroup->m_bActed = 1;
    pGroup->m_bTalent9Used = 1;
    controller->m_pGroup = pGroup;
    // Six frames are 0.18 s, still short of the tip's 0.2 s; the seventh, below, makes 0.21 s.
    for (int n = 0; n < 6; ++n)
    {
        pCircle->Update();
        pTip->Update();
    }
    EXPECT_TRUE(billboards->m_Popups.empty());
    // The strike inside the circle has settled this enforcer for good. Frame times of 0.03 s added
    // to -FLT_MAX leave the float unchanged, so no later frame can bring the count up to the
    // delay.
    EXPECT_EQ(-FLT_MAX, pCircle->m_fDelay);
    pCircle->Update();
    pTip->Update();
    ASSERT_EQ(1u, billboards->m_Popups.size()) << "the tip, 0.2 s after the strike";
    EXPECT_EQ(0, pCircle->m_bTriggered);
    EXPECT_EQ(1, pTip->m_bTriggered);
}

// The second-shot rule: after the mid-air action, near the enforcer and with a second shot available
// for half a second; it then marks the controller's tip as given and points at the group.
TEST_F(TutorialScene, TheSecondShotRuleWaitsHalfASecondOfAnAvailableSecondShotNearby)
{
    // The first row meets both conditions and each other row breaks one of them: the second shot
    // is missing, or the group is 100 units away instead of 50.
    struct TCase
    {
        const char* pszWhat;
        int nSecondShot;
        float fDistance;
        bool bFires;
    };
    const TCase cases[] = {
        {"available and near", 1, 50.0f, true},
        {"not available", 0, 50.0f, false},
        {"out of reach", 1, 100.0f, false},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        TearDown();
        SetUp();
        auto* pEnforcer = AddElement<CTutorialEnforcer>();
        pEnforcer->m_nEnforceKind = 7;
        pEnforcer->m_vPos = D3DXVECTOR2(1000.0f, 600.0f);
        const D3DXVECTOR2 vAt(1000.0f + c.fDistance, 600.0f);
        CPowderGroup* pGroup = AddGroup(JELLY_DROBBLE, GROUP_STATE_AFTER_ACTION, vAt, vAt);
        pGroup->m_bActed = 1;
        controller->m_pGroup = pGroup;
        controller->m_nSecondShotState = c.nSecondShot;
        // 0.51 s of frames: 16 frames are 0.48 s.
        for (int n = 0; n < 16; ++n)
            pEnforcer->Update();
        EXPECT_TRUE(billboards->m_Popups.empty()) << "not before half a second";
        const int nSprites = scene->m_pSprites->GetSize();
        // The seventeenth frame brings the count to 0.51 s, the first value above half a second.
        pEnforcer->Update();
        EXPECT_EQ(c.bFires ? 1u : 0u, billboards->m_Popups.size());
        EXPECT_EQ(c.bFires ? 1 : 0, controller->m_bSecondShotTip);
        EXPECT_EQ(c.bFires ? 1 : 0, pEnforcer->m_bTriggered);
        EXPECT_EQ(0, pEnforcer->BlocksRoundEnd());
        if (c.bFires)
        {
            EXPECT_LT(nSprites, scene->m_pSprites->GetSize()) << "the glow on the group";
        }
    }
}

// The skill-shot rule of Master Shots: it needs the no-repositioning hint given and a tip bubble
// speaking, then fires at once at that bubble, once, and does not hold the round itself.
TEST_F(TutorialScene, TheSkillShotRuleFiresAtOnceAtTheSpeakingBubbleOnceTheHintWasGiven)
{
    auto* pEnforcer = AddElement<CTutorialEnforcer>();
    pEnforcer->m_nEnforceKind = 9;
    auto* pTip = AddElement<CTipTalkBubble>();
    pTip->m_nAppearKind = kAppearNoRepositioning;
    pTip->m_vPos = D3DXVECTOR2(250.0f, 700.0f);
    const D3DXVECTOR2 v(1000.0f, 600.0f);
    controller->m_pGroup = AddGroup(JELLY_DROBBLE, GROUP_STATE_NORMAL, v, v);
    // The flag at index 1 stands for the no-repositioning hint. The steps below take away one
    // condition at a time: first the bubble speaks without the flag, then the flag is set without
    // a speaker, and then both hold.
    scene->m_abHintShown[1] = 0;
    pTip->Start();
    pEnforcer->Update();
    EXPECT_TRUE(billboards->m_Popups.empty()) << "the hint was not given";
    scene->m_abHintShown[1] = 1;
    pTip->Close();
    pEnforcer->Update();
    EXPECT_TRUE(billboards->m_Popups.empty()) << "nobody speaks";
    pTip->Start();
    pEnforcer->Update();
    ASSERT_EQ(1u, billboards->m_Popups.size());
    EXPECT_EQ(kLinkedBubblePopup, billboards->m_Popups[0].nType);
    EXPECT_FLOAT_EQ(250.0f, billboards->m_Popups[0].vAt.x);
    EXPECT_EQ(1, pEnforcer->m_bTriggered);
    EXPECT_EQ(0, pEnforcer->BlocksRoundEnd());
    ClosePopup();
    // No popup is open any more, so what keeps the rule quiet now is that the enforcer has already
    // fired, not a popup in its way.
    pEnforcer->Update();
    pEnforcer->Update();
    EXPECT_EQ(1u, billboards->m_Popups.size()) << "once";
}

// The stunt lessons (3, 6, 8) have no rule of their own: the stunt code fires them, and only those
// with a tip bubble to speak for them.
TEST_F(TutorialScene, StuntLessonEnforcersFireFromTheStuntCodeOnlyWithALinkedBubble)
{
    // Kinds 3, 6 and 8 run alone and with a bubble, six scenes in all. The lone ones show that the
    // stunt call does nothing without a bubble to speak.
    for (int nKind : {3, 6, 8})
    {
        for (bool bLinked : {false, true})
        {
            SCOPED_TRACE("enforce kind " + std::to_string(nKind) + (bLinked ? " linked" : " alone"));
            TearDown();
            SetUp();
            auto* pEnforcer = AddElement<CTutorialEnforcer>();
            pEnforcer->m_nEnforceKind = nKind;
            CTipTalkBubble* pTip = nullptr;
            if (bLinked)
            {
                pTip = AddElement<CTipTalkBubble>();
                // A bubble of this kind does not start by itself, so a started bubble at the end
                // is proof that the linked start reached it.
                pTip->m_nAppearKind = kAppearNever;
                pTip->m_vPos = D3DXVECTOR2(300.0f, 200.0f);
                pTip->LinkTo(pEnforcer);
            }
            const D3DXVECTOR2 v(1000.0f, 600.0f);
            CPowderGroup* pGroup = AddGroup(JELLY_DROBBLE, GROUP_STATE_AFTER_ACTION, v, v);
            pGroup->m_bActed = 1;
            controller->m_pGroup = pGroup;
            // 60 frames are 1.8 s, well past the half second that is the longest delay in the
            // tests above, so a timed rule would have shown itself.
            for (int n = 0; n < 60; ++n)
                pEnforcer->Update();
            EXPECT_TRUE(billboards->m_Popups.empty()) << "no rule of its own";

            // This is the call the stunt code makes. It fires the enforcer through its linked
            // bubble: the popup opens, the enforcer counts as triggered and active, and the bubble
            // starts, with no Update in between.
            round->StartLinkedBubbles();
            ASSERT_EQ(bLinked ? 1u : 0u, billboards->m_Popups.size());
            EXPECT_EQ(bLinked ? 1 : 0, pEnforcer->m_bTriggered);
            EXPECT_EQ(bLinked ? 1 : 0, pEnforcer->IsActive());
            EXPECT_EQ(0, pEnforcer->BlocksRoundEnd());
            if (!bLinked)
                continue;
            EXPECT_EQ(kLinkedBubblePopup, billboards->m_Popups[0].nType);
            EXPECT_EQ("", billboards->m_Popups[0].text);
            EXPECT_FLOAT_EQ(300.0f, billboards->m_Popups[0].vAt.x) << "at the bubble";
            EXPECT_EQ(1, pTip->m_bStarted);
        }
    }
}

// The using-declaration makes the typing count callable from the tests, with no behaviour of its
// own added.
class CTypingBubble final : public CSequencedTalkBubble
{
public:
    using CSequencedTalkBubble::TypedCharacters;
};

TEST(TalkBubbleTyping, ThirtyTwoCharactersASecondAndAClosedBubbleShowsAll)
{
    CTypingBubble bubble;
    const int nLength = 64;
    // With the current frame at 0 the bubble is 119 frames old. At 32 characters a second and 60
    // frames a second that is 119 x 32 / 60 = 63.5, cut to 63. One frame more gives 64, the full
    // length, and sets the fully typed flag.
    bubble.m_nStartFrame = -119;
    EXPECT_EQ(63, bubble.TypedCharacters(nLength));
    EXPECT_EQ(0, bubble.m_bFullyTyped);
    bubble.m_nStartFrame = -120;
    EXPECT_EQ(64, bubble.TypedCharacters(nLength));
    EXPECT_EQ(1, bubble.m_bFullyTyped);
    // The flag is cleared so the count has to come from the start frame. The closed mark lies very
    // far back, and the result must still be capped at the text's length.
    bubble.m_bFullyTyped = 0;
    bubble.m_nStartFrame = kClosedBubbleFrame;
    EXPECT_EQ(64, bubble.TypedCharacters(nLength)) << "counted in 64 bits";
}

TEST(TalkBubbleTyping, AHurryShowsTheWholeTextOnceAndNeverRunsTheStartPastTheClosedMark)
{
    CTypingBubble bubble;
    bubble.m_nStartFrame = 0;
    EXPECT_TRUE(bubble.Hurry());
    // A hurry moves the start 6000 frames back, which is 100 seconds or 3200 characters of typing.
    // The result tells the caller whether the bubble used the key press.
    EXPECT_EQ(-6000, bubble.m_nStartFrame);
    EXPECT_EQ(1, bubble.m_bFullyTyped);
    EXPECT_FALSE(bubble.Hurry()) << "fully typed: the next press is someone else's";
    bubble.m_bFullyTyped = 0;
    // Only 10 frames above the closed mark, a full step of 6000 would land 5990 below it. The
    // start has to stop at the mark itself.
    bubble.m_nStartFrame = kClosedBubbleFrame + 10;
    EXPECT_TRUE(bubble.Hurry());
    EXPECT_EQ(kClosedBubbleFrame, bubble.m_nStartFrame);
}

// A 512 x 256 body around (0, 0) and a 128 x 128 tip at a quarter: body 512 x 256 units, tip 64 x 64.
TEST(TalkBubbleTip, TheTipStandsOnTheNearestEdgeLeaningTowardsTheBody)
{
    // Edges are numbered 0 for the top, 1 for the right, 2 for the bottom and 3 for the left. The
    // body reaches to x 256 and y 128, so the face at (240, 110) is 16 units from the right edge
    // and 18 from the top, and the right edge wins.
    struct TCase
    {
        const char* pszWhat;
        D3DXVECTOR2 vFace;
        int nEdge;
        bool bMirror;
    };
    const TCase cases[] = {
        {"below, left of the centre", D3DXVECTOR2(-100.0f, -300.0f), 2, false},
        {"below, right of the centre", D3DXVECTOR2(100.0f, -300.0f), 2, true},
        {"above", D3DXVECTOR2(-100.0f, 400.0f), 0, true},
        {"left, level with the centre", D3DXVECTOR2(-500.0f, 0.0f), 3, true},
        {"right, a little low", D3DXVECTOR2(500.0f, -20.0f), 1, false},
        {"right and high: the side is nearer", D3DXVECTOR2(240.0f, 110.0f), 1, true},
        {"nearer the side, inside the top's bias", D3DXVECTOR2(232.0f, 118.0f), 0, false},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        CTalkBubble bubble;
        bubble.m_pBody = new CTextObject();
        bubble.m_pTip = new CTextObject();
        ASSERT_NE(nullptr, bubble.m_pBody);
        bubble.m_pBody->SetTextRect(RECT{0, 0, 512, 256});
        // A size in units is the pixel size times twice the scale: 512 x 2 x 0.5 = 512 for the
        // body, and 128 x 2 x 0.25 = 64 for the tip.
        bubble.m_pBody->m_fScale = 0.5f;
        bubble.m_pTip->SetTextRect(RECT{0, 0, 128, 128});
        bubble.m_vBodyCentre = D3DXVECTOR2(0.0f, 0.0f);
        bubble.PlaceTip(c.vFace);
        EXPECT_EQ(c.nEdge, bubble.m_nTipEdge);
        EXPECT_EQ(c.bMirror, (bubble.m_pTip->GetFlags() & kTextMirrorY) != 0);
        EXPECT_EQ(1, bubble.m_bPlaced);
        // The offset runs from the face to the body's centre; with the centre at (0, 0) it is the
        // face's position with its sign turned.
        EXPECT_FLOAT_EQ(-c.vFace.x, bubble.m_vFaceOffset.x) << "the offsets the writer keeps";
    }
}

TEST_F(TutorialScene, TheBubbleSpeaksThroughTheLastSenseiUnlessThePlayerHoldsOne)
{
    const D3DXVECTOR2 v(100.0f, 100.0f);
    CPowderGroup* pFirst = AddGroup(JELLY_DROBBLE, 0, v, v);
    CPowderGroup* pSecond = AddGroup(JELLY_DROBBLE, 0, v, v);
    CPowderGroup* pFlying = AddGroup(JELLY_DROBBLE, GROUP_STATE_ENTRY_FLIGHT, v, v);
    // The colour override flag is what marks a group as a sensei. The flying group has it too and
    // is the last in the list, so only its state can rule it out.
    for (CPowderGroup* pGroup : {pFirst, pSecond, pFlying})
        pGroup->m_dwFlags |= GROUP_FLAG_OVERRIDE_COLOR;
    CTalkBubble bubble;
    bubble.FindTarget();
    EXPECT_EQ(pSecond, bubble.m_pTarget) << "the last, skipping the entry flight";
    // Clearing the target makes the second search start afresh, so the result shows the preference
    // for the held group.
    bubble.m_pTarget = nullptr;
    controller->m_pGroup = pFirst;
    bubble.FindTarget();
    EXPECT_EQ(pFirst, bubble.m_pTarget);
    // Index 0 is pFirst, the group added first. The controller still points at it, so this also
    // shows that a held group no longer in the scene is not chosen.
    scene->m_Groups.RemoveAt(0);
    bubble.FindTarget();
    EXPECT_EQ(pSecond, bubble.m_pTarget) << "a target that left is replaced";
}

// Adds one sensei with a recording face and recorded sound, so a started bubble finds its speaker.
// The face and the services are members, made once per test and not renewed by SetUp, so table
// rows share their records.
class SequencedBubble : public TutorialScene
{
protected:
    void SetUp() override
    {
        TutorialScene::SetUp();
        const D3DXVECTOR2 v(500.0f, 300.0f);
        sensei = AddGroup(JELLY_DROBBLE, 0, v, v);
        sensei->m_dwFlags |= GROUP_FLAG_OVERRIDE_COLOR;
        sensei->m_pFace = &face;
    }
    CPowderGroup* sensei = nullptr;
    CRecordingFace face;
    CScopedAppServices services;
    // Refers into `services`, so it has to stay declared after it.
    CRecordingGameAudio& audio = services.audio;
};

TEST_F(SequencedBubble, APausingBubbleHoldsTheGameUntilItCloses)
{
    auto* pBubble = AddElement<CSequencedTalkBubble>();
    pBubble->m_bPauseWhile = 1;
    pBubble->m_Text = "Watch me.";
    pBubble->Start();
    EXPECT_EQ(1, pBubble->m_bStarted);
    EXPECT_EQ(1, pBubble->m_bShownOnce);
    ASSERT_NE(nullptr, pBubble->m_pPauseSprite);
    EXPECT_FLOAT_EQ(0.01f, scene->m_fSlowScale);
    EXPECT_EQ(15u, scene->m_nSlowRampIn);
    EXPECT_EQ(15u, scene->m_nSlowRampOut);
    EXPECT_EQ(123456789u, scene->m_nSlowHold);
    // The call is looked for among all the camera's calls, since its place does not matter. After
    // the close, "return" has to be the last one.
    EXPECT_NE(std::find(camera->m_Calls.begin(), camera->m_Calls.end(), "orbit 600"), camera->m_Calls.end())
        << "300 units nearer";

    pBubble->Close();
    EXPECT_EQ(0, pBubble->m_bStarted);
    EXPECT_EQ(kClosedBubbleFrame, pBubble->m_nStartFrame);
    EXPECT_EQ(nullptr, pBubble->m_pPauseSprite);
    EXPECT_EQ("return", camera->m_Calls.back());
}

TEST_F(SequencedBubble, EveryFourWordsAreAVoiceLineInTheSpeakersTone)
{
    // Lines are whole groups of four words: 3 words give 0 and 8 give 2. A text with 0 lines still
    // speaks once at the start. The sound follows the last character, "!" 169 and "?" 171, while a
    // speaker who is not a sensei has 172 even for "!".
    struct TCase
    {
        const char* pszText;
        std::uint32_t nLines;
        bool bSensei;
        int nSound;
    };
    const TCase cases[] = {
        {"Hello my friend", 0, true, 170}, {"One two three four five six seven eight", 2, true, 170},
        {"Flip it now!", 0, true, 169},    {"Ready to go?", 0, true, 171},
        {"Flip it now!", 0, false, 172},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszText);
        auto* pBubble = AddElement<CSequencedTalkBubble>();
        pBubble->m_Text = c.pszText;
        // The speaker is set by hand, because the last row takes away the flag by which a bubble
        // would find its sensei.
        pBubble->m_pTarget = sensei;
        if (!c.bSensei)
            sensei->m_dwFlags &= ~GROUP_FLAG_OVERRIDE_COLOR;
        // The rows share one audio record, so it is emptied to count just what this Start plays.
        audio.m_VoiceLines.clear();
        pBubble->Start();
        EXPECT_EQ(c.nLines, pBubble->m_nVoiceLinesTotal);
        ASSERT_EQ(1u, audio.m_VoiceLines.size());
        if (c.nSound != 170)
            EXPECT_EQ(c.nSound, audio.m_VoiceLines[0]);
        else
            EXPECT_TRUE(audio.m_VoiceLines[0] == 170 || audio.m_VoiceLines[0] == 168);
        // A plain sentence may be spoken with either of two sounds, so 170 in the table stands for
        // 170 or 168.
        pBubble->Close();
        sensei->m_dwFlags |= GROUP_FLAG_OVERRIDE_COLOR;
    }
}

TEST_F(SequencedBubble, TheMouthSaysThePatternOfTheVariant)
{
    auto* pBubble = AddElement<CSequencedTalkBubble>();
    pBubble->m_Text = "Hi";
    pBubble->m_pTarget = sensei;
    audio.m_nVoiceVariant = 9;
    pBubble->Start();
    ASSERT_FALSE(face.m_Calls.empty());
    // rfind with position 0 tests for a beginning, so whatever follows the pattern in the recorded
    // call is left open.
    EXPECT_EQ(0u, face.m_Calls.back().rfind("say BBHaai Boouuddaa", 0)) << face.m_Calls.back();
    // A variant outside the table falls back to a fixed pattern instead of reading before its
    // start.
    EXPECT_STREQ("Diaou Diaout", LipPattern(-1));
}

TEST_F(SequencedBubble, TheSenseiSwaysHalfASecondLongerForEveryLineLeft)
{
    EXPECT_FLOAT_EQ(1.0f, GetActionTiming(ACTION_MODE_TALKING, false, sensei->m_nTalkLinesLeft).fRise);
    auto* pBubble = AddElement<CSequencedTalkBubble>();
    pBubble->m_Text = "One two three four five six seven eight";
    pBubble->m_pTarget = sensei;
    pBubble->Start();
    // Eight words are two voice lines. Start has already spoken one, which leaves one, so the rise
    // is 1.0 + 0.5 x 1 = 1.5 s. Closing drops the remaining line and brings back 1.0.
    EXPECT_FLOAT_EQ(1.5f, GetActionTiming(ACTION_MODE_TALKING, false, sensei->m_nTalkLinesLeft).fRise);
    pBubble->Close();
    EXPECT_FLOAT_EQ(1.0f, GetActionTiming(ACTION_MODE_TALKING, false, sensei->m_nTalkLinesLeft).fRise);
}

TEST_F(SequencedBubble, ABubbleWhoseSenseiLeavesClosesOnItsNextUpdate)
{
    auto* pBubble = AddElement<CSequencedTalkBubble>();
    pBubble->Start();
    EXPECT_EQ(sensei, pBubble->m_pTarget);
    scene->m_Groups.Remove(sensei);
    // TearDown clears the face only for groups still in the scene's list. This one has just been
    // taken out, so its pointer must be cleared here, before the face is destroyed.
    sensei->m_pFace = nullptr;
    pBubble->Update();
    EXPECT_EQ(0, pBubble->m_bStarted);
}

TEST_F(SequencedBubble, HintsReuseTheirBubbleOncePerTryAlongTheDummysDirection)
{
    struct TCase
    {
        const char* pszWhat;
        bool bDummy;
        D3DXVECTOR2 vDummyTip;
        D3DXVECTOR2 vExpected;
    };
    const float r = 1.0f / std::sqrt(2.0f);
    const TCase cases[] = {
        {"no dummy: up and to the right", false, D3DXVECTOR2(), D3DXVECTOR2(r, r)},
        {"a dummy without an offset", true, D3DXVECTOR2(0.0f, 0.0f), D3DXVECTOR2(r, r)},
        {"a dummy before a start-of-round bubble", true, D3DXVECTOR2(0.0f, -2.0f), D3DXVECTOR2(0.0f, -1.0f)},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        // The rows share one round, so the elements of the row before are deleted; otherwise the
        // loader would find the old hint or the old dummy.
        round->m_TutorialElements.DeleteAll();
        if (c.bDummy)
        {
            auto* pDummy = AddElement<CTipTalkBubble>();
            pDummy->m_nAppearKind = kAppearDummy;
            pDummy->m_vTipOffset = c.vDummyTip;
        }
        auto* pStart = AddElement<CTipTalkBubble>();
        pStart->m_nAppearKind = kAppearAtRoundStart;
        // The start bubble is a decoy pointing along +x. No row expects (1, 0), so a dummy
        // standing before it settles the direction, even when its own offset is zero and the
        // default has to serve. An offset of (0, -2) is brought to length 1 as (0, -1).
        pStart->m_vTipOffset = D3DXVECTOR2(3.0f, 0.0f);
        if (!c.bDummy)
            pStart->m_nAppearKind = kAppearNever;
        CSpecialTutorialLoader loader;
        loader.ShowTutorialHint(kAppearFailOnGoldBags);
        ASSERT_NE(nullptr, loader.m_pBubble);
        CTipTalkBubble* pHint = loader.m_pBubble;
        EXPECT_STREQ("You need to pickup all\r\nthe gold bags I left for you.", pHint->m_Text.c_str());
        EXPECT_EQ(1, pHint->m_bUseDirection);
        EXPECT_NEAR(c.vExpected.x, pHint->m_vDirection.x, 1e-5f);
        EXPECT_NEAR(c.vExpected.y, pHint->m_vDirection.y, 1e-5f);
        EXPECT_EQ(1, pHint->m_bStarted);
        EXPECT_EQ(0, pHint->IsLevelElement());
        const int nElements = round->m_TutorialElements.GetSize();
        pHint->Close();
        // A second loader has no memory of the first one's bubble, so finding the same pointer
        // shows that the hint is looked up among the round's elements. The unchanged element count
        // shows that no second one was made.
        CSpecialTutorialLoader again;
        again.ShowTutorialHint(kAppearFailOnGoldBags);
        EXPECT_EQ(pHint, again.m_pBubble);
        EXPECT_EQ(nElements, round->m_TutorialElements.GetSize());
        EXPECT_EQ(0, pHint->m_bStarted) << "once per try";
        // Reset is what a new try does to the bubble. Until then the hint has been shown and
        // closed, and asking for it again leaves it closed.
        pHint->Reset();
        again.ShowTutorialHint(kAppearFailOnGoldBags);
        EXPECT_EQ(1, pHint->m_bStarted) << "a new try";
    }
}

// When a started tip bubble goes, by its appear kind: the opening words at the first move (unless they
// stay), the hints after a failed try 240 frames on or at the first move, the barrier's bubble once the
// barrier is done and the text was read, the dummy at once outside the editor, the rest never.
TEST_F(SequencedBubble, EachAppearKindClosesByItsOwnRule)
{
    struct TCase
    {
        const char* pszWhat;
        int nAppear;
        int nMoves;
        int bStays;
        int nFramesAgo;
        int bLinkedActive;
        int bFullyTyped;
        int bEditMode;
        bool bCloses;
    };
    const TCase cases[] = {
        {"opening, no move yet", kAppearAtRoundStart, 0, 0, 0, 0, 0, 0, false},
        {"opening, moved", kAppearAtRoundStart, 1, 0, 0, 0, 0, 0, true},
        {"opening that stays, moved", kAppearAtRoundStart, 1, 1, 0, 0, 0, 0, false},
        {"show me how, moved", kAppearShowMeHow, 1, 0, 0, 0, 0, 0, true},
        {"fail on bombs at 240 frames", kAppearFailOnBombs, 0, 0, 240, 0, 0, 0, false},
        {"fail on bombs at 241 frames", kAppearFailOnBombs, 0, 0, 241, 0, 0, 0, true},
        {"fail on gold bags at 241 frames", kAppearFailOnGoldBags, 0, 0, 241, 0, 0, 0, true},
        {"fail on clouds, moved", kAppearFailOnClouds, 1, 0, 0, 0, 0, 0, true},
        {"barrier still active", kAppearOnBarrier, 1, 0, 0, 1, 1, 0, false},
        {"barrier done, text still typing", kAppearOnBarrier, 1, 0, 0, 0, 0, 0, false},
        {"barrier done, text read", kAppearOnBarrier, 1, 0, 0, 0, 1, 0, true},
        {"dummy in play", kAppearDummy, 0, 0, 0, 0, 0, 0, true},
        {"dummy in the editor", kAppearDummy, 0, 0, 0, 0, 0, 1, false},
        {"level praise", kAppearLevelPraise, 1, 0, 1000, 0, 1, 0, false},
        {"round praise", kAppearRoundPraise, 1, 0, 1000, 0, 1, 0, false},
        {"no repositioning", kAppearNoRepositioning, 1, 0, 1000, 0, 1, 0, false},
        {"never", kAppearNever, 1, 0, 1000, 0, 1, 0, false},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        round->m_TutorialElements.DeleteAll();
        // Serves as the linked element for every row, though only the barrier rows depend on
        // whether it is active.
        auto* pBarrier = AddElement<CTutorialFlipBarrier>();
        auto* pTip = AddElement<CTipTalkBubble>();
        pTip->m_Text = "Four words said here.";
        pTip->m_nAppearKind = c.nAppear;
        pTip->m_bStayWhilePlay = c.bStays;
        pTip->LinkTo(pBarrier);
        // The bubble starts before the first move, so the row's move count arrives afterwards as a
        // change, the way it does in play.
        controller->m_nRoundMoves = 0;
        pTip->Start();
        ASSERT_EQ(1, pTip->m_bStarted);
        // These values are written after Start, because starting sets the bubble's own start frame
        // and state and would overwrite them.
        pBarrier->m_bActive = c.bLinkedActive;
        pTip->m_bFullyTyped = c.bFullyTyped;
        // Moving the start back ages the bubble without running frames. The hints need more than
        // 240 frames: 240 keeps them open and 241 closes them.
        pTip->m_nStartFrame -= c.nFramesAgo;
        controller->m_nRoundMoves = c.nMoves;
        scene->m_bEditMode = c.bEditMode;
        pTip->Update();
        EXPECT_EQ(c.bCloses ? 0 : 1, pTip->m_bStarted);
        // The scene is shared by the rows, so the editor mode must not leak into the next one.
        scene->m_bEditMode = 0;
    }
}

TEST_F(TutorialScene, TheFadeFollowsThePopupAndTakesOtherRoundsElementsAway)
{
    auto* pSign = AddElement<CTutorialElement>();
    auto* pTip = AddElement<CTipTalkBubble>();
    // The second round is added without becoming the current one, so its element counts as
    // belonging to another round and fades out.
    CGameRound* pOld = new CGameRound();
    scene->m_Rounds.Add(pOld);
    auto* pGone = new CTutorialElement();
    pGone->m_pRound = pOld;
    pOld->m_TutorialElements.Add(pGone);
    // The casts bring the pointers to one type, which the braced list needs. The fade works on the
    // scene's list, to which AddElement does not add.
    for (CTutorialElement* pElement :
         {static_cast<CTutorialElement*>(pSign), static_cast<CTutorialElement*>(pTip), pGone})
        scene->m_TutorialElements.Add(pElement);
    pSign->m_Color.m_dwColor = 0x80FFFFFFu;
    pTip->m_Color.m_dwColor = 0x80FFFFFFu;
    pGone->m_Color.m_dwColor = 0x10FFFFFFu;
    FadeShownTutorials(*scene);
    // Only the top byte, the alpha, is looked at. One call moves it by 8: 0x80 rises to 0x88 for
    // the current round and 0x10 falls to 0x08 for the other one.
    EXPECT_EQ(0x88u, pSign->m_Color.m_dwColor >> 24);
    EXPECT_EQ(0x08u, pGone->m_Color.m_dwColor >> 24);
    billboards->ShowBillboard(kEnforcerPopup, "", D3DXVECTOR2(500.0f, 500.0f));
    FadeShownTutorials(*scene);
    EXPECT_EQ(0x80u, pSign->m_Color.m_dwColor >> 24) << "down under a popup";
    EXPECT_EQ(0x90u, pTip->m_Color.m_dwColor >> 24) << "a tip bubble fades in all the same";
    // Its alpha was 0x08 after the first call, so the second one takes it off the scene's list.
    EXPECT_EQ(-1, scene->m_TutorialElements.Find(pGone)) << "gone at 8 or less";
    // 0xFC is 252, and a step of 8 would make 260. The alpha has to stop at 255 and not wrap round
    // to 4.
    pSign->m_Color.m_dwColor = 0xFCFFFFFFu;
    ClosePopup();
    FadeShownTutorials(*scene);
    EXPECT_EQ(255u, pSign->m_Color.m_dwColor >> 24);
}

} // namespace
