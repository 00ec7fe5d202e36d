// The billboard popup against the player's input in a stepped scene: which presses close which types,
// never the press of the update that opened it, a started tip bubble taking the first press, the round
// clips frozen while it is open, and a recorded popup replayed under other input.

#include "powder/Clips/ClipEventTypes.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Overlays/Tutorials/TipTalkBubble.h"
#include "powder/Player/ControllerInput.h"
#include "powder/Round/GameRound.h"
#include "powder/tests/ControllerFixture.h"
#include "testkit/game/ScriptedVideo.h"

#include <memory>

namespace
{

const D3DXVECTOR2 kBody(200.0f, 300.0f);

class PopupInput : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        Scene().m_pSprites = new CTempSpriteList();
        Scene().m_fLeft = 0.0f;
        Scene().m_fRight = 1000.0f;
        Scene().m_fBottom = 0.0f;
        Scene().m_fTop = 600.0f;
        CreateBillboardManager();
        manager = GetBillboardManager();
    }
    void TearDown() override
    {
        DestroyBillboardManager();
        Scene().m_pCurrentRound = nullptr;
        ControllerTest::TearDown();
    }

    // One game update of the overlays with this update's scripted input, as the scene runs them:
    // the replayed popups before the physics, the sprites and the open popup after it. The popup
    // opens within the update when asked (before the overlays update, as a round's bubble opens it).
    void Frame(int nOpenType = -1)
    {
        const int n = m_nFrame++;
        input.BeginUpdate(Manager(), n);
        ++Manager().m_nFrameCount;
        Scene().m_dwStepCounter += kDefaultSubsteps;
        Scene().StepBillboards();
        if (nOpenType >= 0)
            manager->ShowBillboard(nOpenType, kBody);
        Scene().UpdateOverlays();
        input.EndUpdate(Manager(), n);
    }
    void Frames(int nCount)
    {
        for (int i = 0; i < nCount; ++i)
            Frame();
    }
    // The update the next Frame runs.
    int Now() const { return m_nFrame; }
    bool IsOpen() const { return GetActiveBillboardSprite() != nullptr; }

    CBillboardManager* manager = nullptr;

private:
    int m_nFrame = 0;
};

TEST_F(PopupInput, EachTypeClosesOnItsOwnKeysAndNeverOnThePressThatCameWithIt)
{
    struct TCase
    {
        int nType;
        int nKey;
        bool bCloses;
    };
    const TCase cases[] = {
        {12, kKeyEnter, true}, {12, kKeySpace, true},  {14, kKeyEscape, true}, {13, kKeyEnter, false},
        {13, kKeySpace, true}, {15, kKeyEnter, false}, {15, kKeyR, true},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.nType << ", key " << c.nKey);
        // The press of the opening update does not count, nor does holding it.
        input.HoldKey(c.nKey, Now(), Now() + 5);
        Frame(c.nType);
        Frames(5);
        ASSERT_TRUE(IsOpen());
        input.HoldKey(c.nKey, Now(), Now() + 1);
        Frame();
        EXPECT_EQ(c.bCloses, !IsOpen());
        manager->CloseBillboard();
        Frames(2);
    }
}

TEST_F(PopupInput, AStartedTipBubbleTakesTheFirstPressAndTheSecondClosesThePopup)
{
    auto round = std::make_unique<CGameRound>();
    auto* pTip = new CTipTalkBubble();
    pTip->m_bStarted = 1;
    pTip->m_nStartFrame = 7000;
    round->m_TutorialElements.Add(pTip);
    Scene().m_pCurrentRound = round.get();
    Frame(12);
    input.HoldKey(kKeyEnter, Now(), Now() + 1);
    Frame();
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(1, pTip->m_bSkipped);
    EXPECT_EQ(1000, pTip->m_nStartFrame) << "the bubble's text jumps to its end";
    Frame();
    EXPECT_TRUE(IsOpen());
    input.HoldKey(kKeyEnter, Now(), Now() + 1);
    Frame();
    EXPECT_FALSE(IsOpen());
    Scene().m_pCurrentRound = nullptr;
}

TEST_F(PopupInput, RoundClipsFreezeWhileItIsOpenAndResumeAtTheirOwnSpeeds)
{
    CScriptedVideo slow("slow", 5.0f);
    CScriptedVideo fast("fast", 5.0f);
    CScriptedVideo other("other", 5.0f);
    const struct
    {
        CScriptedVideo* pVideo;
        int nKind;
        float fSpeed;
    } clips[] = {{&slow, kSpriteKindAnnouncement, 0.5f},
                 {&fast, kSpriteKindAnnouncement, 2.0f},
                 {&other, kSpriteKindRoundTarget, 1.5f}};
    for (const auto& s : clips)
    {
        auto* pSprite =
            new CTempSprite(s.pVideo, D3DXVECTOR3(500.0f, 300.0f, 5.0f), 100.0f, 1.0f, 0.5f, 0.0f);
        pSprite->SetKind(s.nKind);
        pSprite->m_fVideoSpeed = s.fSpeed;
        s.pVideo->SetSpeed(s.fSpeed);
    }
    Frame(12);
    EXPECT_LT(slow.GetSpeed(), 1e-5f) << "frozen";
    EXPECT_LT(fast.GetSpeed(), 1e-5f) << "frozen";
    EXPECT_EQ(1.5f, other.GetSpeed()) << "only the round clips freeze";
    Frames(3);
    manager->CloseBillboard();
    EXPECT_EQ(0.5f, slow.GetSpeed());
    EXPECT_EQ(2.0f, fast.GetSpeed());
    EXPECT_EQ(1.5f, other.GetSpeed());
    // The sprites go before the videos they show.
    delete Scene().m_pSprites;
    Scene().m_pSprites = nullptr;
}

TEST_F(PopupInput, ARecordedPopupOpensAndClosesAtTheSameUpdatesWhenReplayedUnderOtherInput)
{
    CEventRecorder& clip = Record();
    Scene().m_dwStepCounter = Scene().m_dwClipBase;
    Frames(3);
    const int nOpen = 3;
    Frame(12);
    Frames(4);
    const int nClose = Now();
    input.HoldKey(kKeyEnter, nClose, nClose + 1);
    Frame();
    ASSERT_FALSE(IsOpen());
    Frames(3);
    ASSERT_EQ(2u, EventsOf(CLIP_EVENT_BILLBOARD).size());

    // The replay: nothing opens the popup but the clip, and presses of their own do not close it.
    const int nFrom = Now();
    PlayBack(clip);
    for (int n = nFrom; n < nFrom + nClose + 3; n += 2)
        input.HoldKey(kKeyEnter, n, n + 1);
    int nOpened = -1;
    int nClosed = -1;
    for (int i = 0; i < nClose + 3; ++i)
    {
        const bool bWasOpen = IsOpen();
        Frame();
        if (!bWasOpen && IsOpen())
            nOpened = i;
        if (bWasOpen && !IsOpen())
            nClosed = i;
    }
    EXPECT_EQ(nOpen, nOpened);
    EXPECT_EQ(nClose, nClosed);
}

} // namespace
