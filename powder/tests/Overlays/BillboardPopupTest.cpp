// The billboard popup on a bare scene: where it goes, what opening and closing it do to the slow
// motion, the camera, the announcement videos and the sounds, and the refusals.

#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameScene.h"
#include "testkit/game/RecordingCamera.h"
#include "testkit/game/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A 1000 x 600 level from (0, 0): the popup keeps inside x 250 .. 750, y 150 .. 450.
TEST(PopupPlacement, TowardTheCentreInsideTheMiddleHalf)
{
    struct TCase
    {
        const char* pszWhat;
        D3DXVECTOR2 vBody;
        D3DXVECTOR2 vExpected;
    };
    // The popup moves 150 units from the body toward the centre (500, 300), then is held inside
    // the middle half. From x 200 that gives 350; from x -5000 it gives -4850, which is raised to
    // 250. A body exactly on the centre has no direction to follow, so straight up is used: 300 +
    // 150 = 450.
    const TCase cases[] = {
        {"left of the centre", D3DXVECTOR2(200.0f, 300.0f), D3DXVECTOR2(350.0f, 300.0f)},
        {"right of the centre", D3DXVECTOR2(800.0f, 300.0f), D3DXVECTOR2(650.0f, 300.0f)},
        {"above the centre, clamped", D3DXVECTOR2(500.0f, 590.0f), D3DXVECTOR2(500.0f, 440.0f)},
        {"far outside", D3DXVECTOR2(-5000.0f, 300.0f), D3DXVECTOR2(250.0f, 300.0f)},
        {"on the centre: straight up", D3DXVECTOR2(500.0f, 300.0f), D3DXVECTOR2(500.0f, 450.0f)},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const D3DXVECTOR2 q = PlacePopup(c.vBody, 0.0f, 1000.0f, 0.0f, 600.0f);
        EXPECT_NEAR(c.vExpected.x, q.x, 1e-3f);
        EXPECT_NEAR(c.vExpected.y, q.y, 1e-3f);
    }
}

class BillboardPopup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = std::make_unique<CGameScene>();
        scene->m_pSprites = new CTempSpriteList();
        camera = new CRecordingCamera();
        camera->m_fOrbitReach = 500.0f;
        scene->m_pCamera = camera;
        scene->m_fLeft = 0.0f;
        scene->m_fRight = 1000.0f;
        scene->m_fBottom = 0.0f;
        scene->m_fTop = 600.0f;
        scene->m_fLevelScale = 1.1f;
        CreateBillboardManager();
        manager = GetBillboardManager();
    }
    // The manager goes before the scene, the reverse of SetUp. The recording sound player is a
    // fixture member and so outlives both.
    void TearDown() override
    {
        DestroyBillboardManager();
        scene.reset();
    }

    int Count(int nSound) const
    {
        const std::vector<int> ids = sounds.PlayedIds();
        return static_cast<int>(std::count(ids.begin(), ids.end(), nSound));
    }

    std::unique_ptr<CGameScene> scene;
    // The scene also holds this camera, and the test does not delete it. The typed pointer is kept
    // to read the recorded calls.
    CRecordingCamera* camera = nullptr;
    CBillboardManager* manager = nullptr;
    CRecordingSoundPlayer sounds;
};

TEST_F(BillboardPopup, OpeningStopsTheGameAndTurnsTheCameraToThePopup)
{
    ASSERT_EQ(1, manager->ShowBillboard(12, D3DXVECTOR2(200.0f, 300.0f)));
    CTempSprite* pPopup = GetActiveBillboardSprite();
    ASSERT_NE(nullptr, pPopup);
    EXPECT_EQ(kSpriteKindPopup, pPopup->m_nKind);
    EXPECT_NEAR(350.0f, pPopup->m_vPosition.x, 1e-3f);
    EXPECT_FLOAT_EQ(100.0f, pPopup->m_vPosition.z);
    // With the level scale of 1.1 set in SetUp this is 1.0 * 0.45 = 0.45.
    EXPECT_NEAR((1.1f - 0.1f) * 0.45f, pPopup->m_fSize, 1e-6f);
    // A life of FLT_MAX keeps the popup from ageing out, so only a close ends it.
    EXPECT_EQ(FLT_MAX, pPopup->m_fLife);
    EXPECT_FLOAT_EQ(0.005f, scene->m_fSlowScale);
    EXPECT_EQ(0u, scene->m_nSlowRampIn);
    EXPECT_EQ(20u, scene->m_nSlowRampOut);
    // A ramp in of 0 makes the slow motion immediate, and the hold of 16777215 frames stands in
    // for "until closed".
    EXPECT_EQ(0xFFFFFFu, scene->m_nSlowHold);
    EXPECT_EQ(pPopup, camera->m_pFocus);
    EXPECT_EQ(1, camera->CountOf("focus"));
    EXPECT_EQ(1, camera->CountOf("orbit 350"));
    EXPECT_EQ(1, Count(115));
    EXPECT_EQ(12, manager->m_nPopupType);
    EXPECT_EQ(kPopupStepOpen, manager->m_nPopupStep);
}

TEST_F(BillboardPopup, ASecondShowChangesNothing)
{
    ASSERT_EQ(1, manager->ShowBillboard(12, D3DXVECTOR2(200.0f, 300.0f)));
    CTempSprite* pFirst = GetActiveBillboardSprite();
    // The refusal must come before any side effect: type, sprite count and sound count all stay as
    // the first call left them.
    EXPECT_EQ(0, manager->ShowBillboard(13, D3DXVECTOR2(800.0f, 300.0f)));
    EXPECT_EQ(pFirst, GetActiveBillboardSprite());
    EXPECT_EQ(12, manager->m_nPopupType);
    EXPECT_EQ(1, scene->m_pSprites->CountOfKind(kSpriteKindPopup));
    EXPECT_EQ(1, Count(115));
}

TEST_F(BillboardPopup, InvisibleTypesMakeASpriteOfSizeZeroAndOnlyKeyboardTypesSaySo)
{
    struct TCase
    {
        int nType;
        bool bInvisible;
        int bKeyboardOnly;
    };
    for (const TCase& c : {TCase{12, false, 0}, TCase{13, false, 1}, TCase{14, true, 0}, TCase{15, true, 1}})
    {
        SCOPED_TRACE(c.nType);
        ASSERT_EQ(1, manager->ShowBillboard(c.nType, D3DXVECTOR2(200.0f, 300.0f)));
        EXPECT_EQ(c.bInvisible, GetActiveBillboardSprite()->m_fSize == 0.0f);
        EXPECT_EQ(c.bKeyboardOnly, manager->IsKeyboardOnlyPopupOpen());
        // Without this close the next pass would be refused with 0, since one popup is still open.
        manager->CloseBillboard();
    }
}

TEST_F(BillboardPopup, ClosingReleasesEverythingOnceAndTheSpriteFadesOut)
{
    ASSERT_EQ(1, manager->ShowBillboard(12, D3DXVECTOR2(200.0f, 300.0f)));
    CTempSprite* pPopup = GetActiveBillboardSprite();
    // The pointer sprite starts with a life of 1000.5, so finding 0.5 after the close proves that
    // the close shortened it too.
    auto* pPointer = new CTempSprite(static_cast<CTextureHandle*>(nullptr), D3DXVECTOR3(0.0f, 0.0f, 1.0f),
                                     1000.5f, 1.0f, 0.5f, 0.0f);
    pPopup->SetAttachedObject(pPointer);
    EXPECT_EQ(1, manager->CloseBillboard());
    // The second call returns 0 and repeats nothing, which the single camera return and the single
    // sound 118 below confirm.
    EXPECT_EQ(0, manager->CloseBillboard());
    EXPECT_EQ(nullptr, GetActiveBillboardSprite());
    // Closing only cuts the life to the fade length. The sprite stays in the list until it dies,
    // so it can still be read here although it is no longer the active one.
    EXPECT_FLOAT_EQ(0.5f, pPopup->m_fLife);
    EXPECT_FLOAT_EQ(0.5f, pPointer->m_fLife) << "the attached pointer fades out with the popup";
    // The frame counter jumps over the long hold to the start of the ramp out, here 0 + 16777215.
    EXPECT_EQ(scene->m_nSlowRampIn + scene->m_nSlowHold, scene->m_nSlowFrame) << "the ramp back starts";
    EXPECT_EQ(1, camera->CountOf("return"));
    EXPECT_EQ(1, Count(118));
    EXPECT_EQ(kPopupNone, manager->m_nPopupType);
    EXPECT_EQ(kPopupStepClosed, manager->m_nPopupStep);
}

TEST_F(BillboardPopup, ClosingAPopupOfTypeSixteenMakesNoSound)
{
    // This value is also what m_nPopupType holds after a close, so the type alone cannot tell an
    // open popup from a closed one.
    ASSERT_EQ(1, manager->ShowBillboard(kPopupNone, D3DXVECTOR2(200.0f, 300.0f)));
    EXPECT_EQ(1, manager->CloseBillboard());
    EXPECT_EQ(0, Count(118));
}

TEST_F(BillboardPopup, TheTextIsKeptAndCutOnACharacterBoundary)
{
    std::string text(3000, 'a');
    // The two UTF-8 bytes of one character sit at 2046 and 2047. The stored text is counted in
    // UTF-16 units, so the character fills unit 2046 whole and the terminator takes 2047. A cut
    // after 2047 bytes would split it.
    text.replace(2046, 2, "\xC3\xA9");
    manager->ShowBillboard(12, text.c_str(), D3DXVECTOR2(200.0f, 300.0f));
    EXPECT_EQ(u'a', manager->m_szText[0]);
    EXPECT_EQ(u'\u00E9', manager->m_szText[2046]);
    EXPECT_EQ(u'\0', manager->m_szText[2047]);
    EXPECT_NE(nullptr, GetActiveBillboardSprite());
}

TEST_F(BillboardPopup, NoQueuedPopupsAndNoDeviceResources)
{
    EXPECT_EQ(0, manager->NextQueuedBillboard());
    manager->Render();
    EXPECT_EQ(nullptr, GetActiveBillboardSprite());
}

} // namespace
