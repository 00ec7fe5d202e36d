// The temporary sprites on a bare scene: their order, ageing, following and links, the flight of a
// stunt icon into the HUD, and the fades the passes draw with.

#include "powder/Overlays/TempSpriteList.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/Bodies/PowderGroup.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/GameControllerBillboard.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scoring/ScoreCombo.h"
#include "testkit/game/RecordingCamera.h"
#include "testkit/game/RecordingOverlays.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

// What the game clock adds to a sprite's age in one update, whatever the scene clock does.
constexpr float kFrame = 1.0f / 60.0f;

// Gives each test a scene with an empty sprite list and a small group pool, but no camera and no
// HUD. The list has to be in place before the first sprite is made, because a new sprite enters
// the current scene's list by itself. The billboard manager is destroyed in TearDown even where a
// test did not create it explicitly, so that no popup pointer reaches the next test.
class TempSprites : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = std::make_unique<CGameScene>();
        scene->m_pSprites = new CTempSpriteList();
        ASSERT_EQ(1, scene->m_GroupPool.Init(4, 1));
    }
    void TearDown() override
    {
        DestroyBillboardManager();
        scene.reset();
    }

    CTempSpriteList& List() { return *scene->m_pSprites; }

    CTempSprite* Picture(float fDepth, float fLife = 10.0f, float fFade = 1.0f)
    {
        // The cast picks the picture constructor, since a bare nullptr would fit the video one as
        // well. The sprite is not added to the list by hand: its constructor does that, sorted by
        // the depth passed here.
        return new CTempSprite(static_cast<CTextureHandle*>(nullptr), D3DXVECTOR3(100.0f, 100.0f, fDepth),
                               fLife, 1.0f, fFade, 0.0f);
    }

    // One update of the scene's sprites: the update, then the removal of the dead.
    void Step()
    {
        // Updating first lets a sprite whose life runs out in this update leave the list in the
        // same step. Pointers to such a sprite are invalid once Step() returns.
        List().Update();
        List().RemoveDead();
    }

    std::unique_ptr<CGameScene> scene;
};

TEST_F(TempSprites, EqualDepthsKeepCreationOrderAndSmallerDepthsComeFirst)
{
    // The two sprites at depth 50 must stay in the order they were made, so a new sprite goes
    // behind those of equal depth. Made as 50, 50, 10, 90, the list reads 10, 50, 50, 90.
    CTempSprite* pFirst = Picture(50.0f);
    CTempSprite* pSecond = Picture(50.0f);
    CTempSprite* pFront = Picture(10.0f);
    CTempSprite* pBack = Picture(90.0f);
    const std::vector<CTempSprite*> expected = {pFront, pFirst, pSecond, pBack};
    ASSERT_EQ(4, List().GetSize());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[static_cast<std::size_t>(i)], List().GetAt(i)) << i;
}

// How far a sprite ages in one update, by its clock, in a scene playing or held in the editor.
TEST_F(TempSprites, AgeingFollowsTheSpritesClock)
{
    struct TCase
    {
        const char* pszWhat;
        std::uint32_t dwFlags;
        int bEditMode;
        int bSingleStep;
        float fExpectedAge;
    };
    const float fAdvance = static_cast<float>(scene->m_nSubsteps) * scene->m_fStepTime;
    // The scene clock advances by all substeps of an update while playing, by nothing in edit
    // mode, and by one step time on a single step. The game clock ignores edit mode and gives 1/60
    // s. The skip flag wins over either clock.
    const TCase cases[] = {
        {"scene clock, playing", 0, 0, 0, fAdvance},
        {"game clock, playing", kSpriteGameClock, 0, 0, kFrame},
        {"scene clock, edit mode", 0, 1, 0, 0.0f},
        {"scene clock, edit mode single step", 0, 1, 1, scene->m_fStepTime},
        {"game clock, edit mode", kSpriteGameClock, 1, 0, kFrame},
        {"skips one ageing", kSpriteSkipAgeing | kSpriteGameClock, 0, 0, 0.0f},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        CTempSprite* pSprite = Picture(1.0f);
        pSprite->m_dwFlags = c.dwFlags;
        scene->m_bEditMode = c.bEditMode;
        scene->m_bSingleStep = c.bSingleStep;
        Step();
        EXPECT_FLOAT_EQ(c.fExpectedAge, pSprite->m_fAge);
        // Age and life move by the same amount in opposite directions: on the game clock a life of
        // 10 becomes 10 - 1/60 while the age becomes 1/60.
        EXPECT_FLOAT_EQ(10.0f - c.fExpectedAge, pSprite->m_fLife);
        EXPECT_EQ(0u, pSprite->m_dwFlags & kSpriteSkipAgeing) << "the skip is spent by one update";
        List().Kill(pSprite);
    }
}

TEST_F(TempSprites, AFollowerCopiesItsGroupUntilTheGroupIsDetached)
{
    CPowderGroup* pGroup = scene->m_GroupPool.Allocate(1);
    pGroup->Reset();
    pGroup->m_vCentre = D3DXVECTOR2(300.0f, 200.0f);
    CTempSprite* pPointer = Picture(1.0f);
    // With the rise at zero, following the group is the only thing that can move the sprite.
    pPointer->m_fRise = 0.0f;
    pPointer->SetFollowedGroup(pGroup);
    Step();
    EXPECT_FLOAT_EQ(300.0f, pPointer->m_vPosition.x);
    EXPECT_FLOAT_EQ(200.0f, pPointer->m_vPosition.y);
    List().DetachFromGroup(pGroup);
    // Moving the group after the detach exposes a link that still works: the sprite would jump to
    // x 0 instead of staying at 300.
    pGroup->m_vCentre = D3DXVECTOR2(0.0f, 0.0f);
    Step();
    EXPECT_EQ(nullptr, pPointer->m_pFollowedGroup);
    EXPECT_EQ(0u, pPointer->m_dwFlags & kSpriteFollowsGroup);
    EXPECT_FLOAT_EQ(300.0f, pPointer->m_vPosition.x);
}

// A dead sprite that others follow or hold attached leaves no pointer behind (ASan reads any left),
// whichever of the two was made first.
TEST_F(TempSprites, ADeadSpriteLeavesNoPointerToItInEitherOrder)
{
    // All depths are equal, so creation order is list order. The target is therefore updated and
    // removed before its followers in one pass and after them in the other, and the links must be
    // cleared both ways.
    for (bool bTargetFirst : {true, false})
    {
        SCOPED_TRACE(bTargetFirst ? "target made first" : "target made last");
        CTempSprite* pTarget = bTargetFirst ? Picture(5.0f, 0.01f) : nullptr;
        CTempSprite* pFollower = Picture(5.0f);
        CTempSprite* pHolder = Picture(5.0f);
        if (!pTarget)
            pTarget = Picture(5.0f, 0.01f);
        pFollower->SetFollowedSprite(pTarget);
        pHolder->SetAttachedObject(pTarget);
        // The game clock makes the death certain in a single step: 0.01 - 1/60 is below zero.
        pTarget->m_dwFlags |= kSpriteGameClock;
        Step();
        ASSERT_EQ(2, List().GetSize());
        EXPECT_EQ(nullptr, pFollower->m_pFollowedSprite);
        EXPECT_EQ(0u, pFollower->m_dwFlags & kSpriteFollowsSprite);
        EXPECT_EQ(nullptr, pHolder->GetAttachedObject());
        EXPECT_EQ(0u, pHolder->m_dwFlags & kSpriteHasAttached);
        // A further update makes the survivors use their links again, which would touch the
        // deleted target if a pointer had been left.
        Step();
        List().Kill(pFollower);
        List().Kill(pHolder);
    }
}

TEST_F(TempSprites, KindsAddTheirBitsAndTheKindQueriesCountDeadAndAlive)
{
    CTempSprite* pIcon = Picture(1.0f);
    pIcon->SetKind(kSpriteKindStuntIcon);
    // Exact equality shows that the kind brings these bits and no others. The game clock bit is
    // what lets an icon age while the scene is held.
    EXPECT_EQ(kSpriteFliesToHUD | kSpritePopIn | kSpriteGameClock, pIcon->m_dwFlags);
    CTempSprite* pPopup = Picture(2.0f);
    pPopup->SetKind(kSpriteKindPopup);
    EXPECT_EQ(kSpriteSkipAgeing | kSpriteNoDepthTest | kSpriteByKindOnly, pPopup->m_dwFlags);
    // A negative life marks the sprite dead, but it stays in the list until a removal runs. Code
    // that asks by kind can therefore still find a dead sprite.
    pPopup->m_fLife = -1.0f;
    EXPECT_EQ(1, List().CountOfKind(kSpriteKindPopup));
    EXPECT_TRUE(List().HasKind(kSpriteKindPopup));
    EXPECT_EQ(pPopup, List().FindKind(kSpriteKindPopup));
    List().KillKind(kSpriteKindStuntIcon);
    EXPECT_EQ(0, List().CountOfKind(kSpriteKindStuntIcon));
    // No sprite has kind 77, yet the call still sweeps out the dead popup.
    List().KillKind(77);
    EXPECT_EQ(0, List().CountOfKind(kSpriteKindPopup)) << "killing any kind removes the dead";
}

// Sets up one icon with 3 s of life and a fade time of 1 s. It hovers while its life is at least
// the fade time and flies during the last second, toward the position the recording HUD reports.
// The HUD is also kept under its own type so that tests can move or hide the target and read the
// icons that arrived.
class StuntIconFlight : public TempSprites
{
protected:
    void SetUp() override
    {
        TempSprites::SetUp();
        auto* pHUD = new CRecordingHUD();
        pHUD->m_bHasComboPanel = 1;
        pHUD->m_vIconPosition = D3DXVECTOR3(700.0f, 500.0f, 0.0f);
        scene->m_pHUD = pHUD;
        hud = pHUD;
        scene->m_pStuntTracker = new CScoreCombo();
        icon = Picture(20.0f, 3.0f, 1.0f);
        icon->SetKind(kSpriteKindStuntIcon);
    }

    int Count(int nSound) const
    {
        const std::vector<int> ids = sounds.PlayedIds();
        return static_cast<int>(std::count(ids.begin(), ids.end(), nSound));
    }

    // Steps until the icon has gone; the icon's last position and the number of updates it took.
    int FlyIn(D3DXVECTOR3& vLast, int nMaxUpdates = 400)
    {
        for (int n = 1; n <= nMaxUpdates; ++n)
        {
            // Update and removal are called separately, not through Step(), because the icon must
            // be read between them: RemoveDead() deletes it in its last update.
            List().Update();
            vLast = icon->m_vPosition;
            const bool bFinal = icon->m_fFadeTime > icon->m_fLife;
            // Updates count from 1, so 0 safely means that the flight has not been seen yet. The
            // sound count is taken at that moment to tell a sound at the start of the flight from
            // one played later.
            if (bFinal && nFirstFinalUpdate == 0)
            {
                nFirstFinalUpdate = n;
                nSound54AtFirstFinal = Count(54);
            }
            const bool bDead = icon->m_fLife < 0.0f;
            List().RemoveDead();
            if (bDead)
                return n;
        }
        // Reached when the icon outlives the limit; callers check for a positive result.
        return -1;
    }

    CRecordingSoundPlayer sounds;
    CRecordingHUD* hud = nullptr;
    CTempSprite* icon = nullptr;
    int nFirstFinalUpdate = 0;
    int nSound54AtFirstFinal = 0;
};

TEST_F(StuntIconFlight, HoversTwoSecondsThenFliesOntoTheHUDAndCountsInOnce)
{
    D3DXVECTOR3 vLast;
    const int nUpdates = FlyIn(vLast);
    ASSERT_GT(nUpdates, 0);
    // 3 s at 60 updates a second is 180, and the flight begins once less than 1 s is left, after
    // 120. The tolerance of one update absorbs float rounding in the repeated subtraction.
    EXPECT_NEAR(180, nUpdates, 1) << "3 s of life on the game clock";
    EXPECT_NEAR(120, nFirstFinalUpdate, 1) << "it hovers for 2 s";
    EXPECT_EQ(1, nSound54AtFirstFinal) << "the flight sound starts with the flight";
    EXPECT_EQ(1, Count(54));
    EXPECT_NEAR(700.0f, vLast.x, 1e-3f);
    EXPECT_NEAR(500.0f, vLast.y, 1e-3f);
    EXPECT_EQ(1, Count(55));
    ASSERT_EQ(1u, hud->m_StuntIcons.size());
    EXPECT_EQ(0, List().CountOfKind(kSpriteKindStuntIcon));
}

TEST_F(StuntIconFlight, AnIconAlreadyOnItsTargetStaysThereWithoutNaN)
{
    // Target and start coincide, so the way to fly has length zero, and normalising it without a
    // check would give NaN. The life of 0.9 is already below the fade time of 1, which starts the
    // flight at once.
    hud->m_vIconPosition = icon->m_vPosition;
    icon->m_fRise = 0.0f;
    icon->m_fLife = 0.9f;
    D3DXVECTOR3 vLast;
    ASSERT_GT(FlyIn(vLast), 0);
    EXPECT_FALSE(std::isnan(vLast.x) || std::isnan(vLast.y));
    EXPECT_NEAR(100.0f, vLast.x, 1e-3f);
    EXPECT_NEAR(100.0f, vLast.y, 1e-3f);
}

TEST_F(StuntIconFlight, WithoutATargetItFliesAboveWhereItStarted)
{
    hud->m_bIconHidden = true;
    icon->m_fRise = 0.0f;
    D3DXVECTOR3 vLast;
    ASSERT_GT(FlyIn(vLast), 0);
    // The fallback target is 5 to the right of and 80 above the start at (100, 100).
    EXPECT_NEAR(105.0f, vLast.x, 1e-3f);
    EXPECT_NEAR(180.0f, vLast.y, 1e-3f);
}

TEST_F(StuntIconFlight, MadeUnderAnOpenPopupItWaitsOnTheSceneClockUntilTheClose)
{
    icon->m_dwFlags &= ~kSpriteGameClock;
    // Any sprite serves as the open popup here, since the icon only has to see that one is active.
    // Edit mode holds the scene clock, so an icon still on that clock cannot age.
    GetBillboardManager()->m_pPopupSprite = Picture(100.0f);
    scene->m_bEditMode = 1;
    Step();
    EXPECT_EQ(0.0f, icon->m_fAge) << "the held scene clock stands";
    EXPECT_EQ(0u, icon->m_dwFlags & kSpriteGameClock);
    GetBillboardManager()->m_pPopupSprite = nullptr;
    Step();
    EXPECT_NE(0u, icon->m_dwFlags & kSpriteGameClock) << "the update after the close takes the game clock";
    Step();
    // Of the three steps only the last adds age. The step after the close switches the clock but
    // still adds nothing, which leaves exactly one frame of 1/60 s.
    EXPECT_FLOAT_EQ(kFrame, icon->m_fAge);
}

TEST_F(StuntIconFlight, MasterShotsHurriesIconsOnceTheRoundIsOver)
{
    scene->m_nGameMode = GAME_MODE_MASTER_SHOTS;
    scene->m_bRoundOver = 1;
    Step();
    // Life drops from 3 s to 0.5 s and the fade time from 1 s to 0.5 s. As the two are equal, the
    // final phase, which needs a fade time above the life, has not begun yet.
    EXPECT_FLOAT_EQ(0.5f, icon->m_fFadeTime);
    EXPECT_FLOAT_EQ(0.5f, icon->m_fLife);
}

TEST_F(TempSprites, FadesOfTheDrawnAlpha)
{
    struct TCase
    {
        const char* pszWhat;
        std::uint32_t dwFlags;
        float fAge, fFadeIn, fLife, fFadeTime, fFactor;
        float fMain, fPlain;
    };
    // Alpha is 255 times the factor, the fade in (age / fade-in time) and the fade out (life /
    // fade time), each fade capped at 1. An age of 0.1 over 0.2 gives 127.5. A fade time of zero
    // counts as fully shown. For a flying icon the main pass fades only over the last fifth of the
    // fade time: a life of 0.1 over 0.2 gives 127.5, while the plain alpha is 0.1 * 255 = 25.5.
    const TCase cases[] = {
        {"fully shown", 0, 1.0f, 0.2f, 5.0f, 1.0f, 1.0f, 255.0f, 255.0f},
        {"half faded in", 0, 0.1f, 0.2f, 5.0f, 1.0f, 1.0f, 127.5f, 127.5f},
        {"half faded out", 0, 1.0f, 0.2f, 0.5f, 1.0f, 1.0f, 127.5f, 127.5f},
        {"zero fade times never divide", 0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 255.0f, 255.0f},
        {"half the factor", 0, 1.0f, 0.2f, 5.0f, 1.0f, 0.5f, 127.5f, 127.5f},
        {"flying icon opaque before its last fifth", kSpriteFliesToHUD, 3.0f, 0.2f, 0.5f, 1.0f, 1.0f, 255.0f,
         127.5f},
        {"flying icon in its last fifth", kSpriteFliesToHUD, 3.0f, 0.2f, 0.1f, 1.0f, 1.0f, 127.5f, 25.5f},
    };
    CTempSprite* pSprite = Picture(1.0f);
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        pSprite->m_dwFlags = c.dwFlags;
        pSprite->m_fAge = c.fAge;
        pSprite->m_fFadeIn = c.fFadeIn;
        pSprite->m_fLife = c.fLife;
        pSprite->m_fFadeTime = c.fFadeTime;
        EXPECT_NEAR(c.fMain, CTempSpriteList::MainPassAlpha(*pSprite, c.fFactor), 1e-3f);
        EXPECT_NEAR(c.fPlain, CTempSpriteList::PlainAlpha(*pSprite, c.fFactor), 1e-3f);
    }
}

TEST_F(TempSprites, PopInScalesThreeTwoOneTimesAndTheGlowFloorHolds)
{
    CTempSprite* pSprite = Picture(1.0f);
    pSprite->m_dwFlags = kSpritePopIn | kSpriteGlowFloor;
    pSprite->m_fFadeIn = 1.0f;
    pSprite->m_fRise = 0.0f;
    pSprite->m_fSize = 0.5f;
    // The scale falls in a line from three times the size to one over the fade-in time. With size
    // 0.5, half way through gives 0.5 * (3 - 2 * 0.5) = 1.0.
    const std::pair<float, float> expected[] = {{0.0f, 1.5f}, {0.5f, 1.0f}, {1.0f, 0.5f}};
    for (const auto& [fAge, fScale] : expected)
    {
        pSprite->m_fAge = fAge;
        // Set again on each pass because one update uses the flag up. Without it the update could
        // move the age off the value under test.
        pSprite->m_dwFlags |= kSpriteSkipAgeing;
        List().Update();
        ASSERT_NE(nullptr, pSprite->m_pTextObject);
        EXPECT_FLOAT_EQ(fScale, pSprite->m_pTextObject->m_fScale) << fAge;
    }
    // A glow below the floor is lifted to 0.25 by the next update.
    pSprite->m_fGlow = 0.0f;
    List().Update();
    EXPECT_FLOAT_EQ(0.25f, pSprite->m_fGlow);
}

} // namespace

namespace
{

// Without any picture or video (an empty GUI folder), sprites of every kind and a popup run their
// updates and draws to the end.
TEST_F(TempSprites, EveryKindRunsSixHundredUpdatesWithoutPictures)
{
    CRecordingSoundPlayer sounds;
    for (int nKind : {-1, 1, 2, 3, 4, 5, 6, 8, 9, 11, 12, 100})
    {
        // Adding 2 gives even kind -1 a positive depth.
        CTempSprite* pSprite = Picture(static_cast<float>(nKind + 2), 5.0f, 1.0f);
        pSprite->SetKind(nKind);
    }
    // The cast selects the video constructor, so the null video path is run as well.
    auto* pVideoSprite = new CTempSprite(static_cast<CVideoWrapper*>(nullptr), D3DXVECTOR3(0.0f, 0.0f, 3.0f),
                                         -1.0f, 1.0f, 0.5f, 0.0f);
    pVideoSprite->SetKind(kSpriteKindAnnouncement);
    CreateBillboardManager();
    ASSERT_EQ(1, GetBillboardManager()->ShowBillboard(12, D3DXVECTOR2(10.0f, 10.0f)));
    for (int n = 0; n < 600; ++n)
    {
        Step();
        // The draws run in every pass, so each drawing path meets the sprites while they fade and
        // after some have gone. The position check then catches a NaN in the update where it first
        // appears.
        List().RenderAll(1.0f);
        List().RenderKind(kSpriteKindPopup, -1.0f);
        List().Render();
        List().RenderOverlay(1.0f);
        for (int i = 0; i < List().GetSize(); ++i)
        {
            const D3DXVECTOR3& v = List().GetAt(i)->m_vPosition;
            ASSERT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z)) << n;
        }
    }
    EXPECT_NE(nullptr, GetActiveBillboardSprite()) << "the popup waits for its continue";
    // The popup survives because taking a frame from FLT_MAX leaves a float unchanged.
    EXPECT_EQ(1, List().CountOfKind(kSpriteKindPopup));
}

} // namespace

namespace
{

// A replayed flip without a controlled group shows its prompt in the middle of the view.
TEST_F(TempSprites, TheFlipPromptOfAReplayedFlipIsAControlsSprite)
{
    scene->ShowFlipPrompt();
    CTempSprite* pPrompt = List().FindKind(kSpriteKindControls);
    ASSERT_NE(nullptr, pPrompt);
    EXPECT_FLOAT_EQ(512.0f, pPrompt->m_vPosition.x);
    EXPECT_FLOAT_EQ(288.0f, pPrompt->m_vPosition.y);
    EXPECT_FLOAT_EQ(30.0f, pPrompt->m_vPosition.z);
    EXPECT_FLOAT_EQ(2.0f, pPrompt->m_fLife);
    EXPECT_FLOAT_EQ(0.25f, pPrompt->m_fFadeTime);
    EXPECT_FLOAT_EQ(0.6f, pPrompt->m_fSize);
    // On the game clock the prompt lasts its 2 s of updates even when the scene clock is held.
    EXPECT_EQ(kSpritePopIn | kSpriteGameClock, pPrompt->m_dwFlags);
}

// A popup sprite a controller holds is placed, read back and ended through the game's billboard access.
TEST_F(TempSprites, AControllersPopupIsPlacedAndEndedThroughTheInstalledAccess)
{
    CGameControllerBillboard access;
    CTempSprite* pPopup = Picture(100.0f, FLT_MAX, 0.5f);
    // The z of 7 passed here is not taken over. The list is sorted by depth when a sprite is made,
    // so changing the depth afterwards would leave it out of order.
    access.SetPlacement(pPopup, D3DXVECTOR3(40.0f, 50.0f, 7.0f), 128.0f);
    const TBillboardPlacement placement = access.GetPlacement(pPopup);
    EXPECT_FLOAT_EQ(40.0f, placement.vPos.x);
    EXPECT_FLOAT_EQ(50.0f, placement.vPos.y);
    EXPECT_FLOAT_EQ(100.0f, placement.vPos.z) << "the depth keeps the list's order";
    EXPECT_FLOAT_EQ(128.0f, placement.fAlpha);
    access.EndPopup(pPopup);
    // Ending cuts the life from FLT_MAX to the fade time of 0.5, so the popup fades out instead of
    // vanishing.
    EXPECT_FLOAT_EQ(0.5f, pPopup->m_fLife);
}

} // namespace

namespace
{

// A sprite the camera orbits or the open popup is, once deleted, read by neither (ASan reads any
// pointer left behind).
TEST_F(TempSprites, ADeletedSpriteIsForgottenByTheCameraAndThePopup)
{
    auto* pCamera = new CRecordingCamera();
    scene->m_pCamera = pCamera;
    CTempSprite* pFocus = Picture(1.0f, 0.01f);
    // On the game clock a life of 0.01 is used up by a single step of 1/60 s.
    pFocus->m_dwFlags |= kSpriteGameClock;
    pCamera->FocusOnSpriteView(CameraFocusOf(pFocus));
    // The pointer is set directly, without ShowBillboard(), so that the same dying sprite is both
    // camera focus and open popup. Its deletion has to clear both.
    GetBillboardManager()->m_pPopupSprite = pFocus;
    Step();
    EXPECT_EQ(nullptr, pCamera->GetFocusSprite());
    EXPECT_EQ(nullptr, GetActiveBillboardSprite());
}

} // namespace
