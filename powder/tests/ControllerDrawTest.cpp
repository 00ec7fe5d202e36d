/*
 * Checks what the controller shows on screen: the dashes along the aim, the cursor quad and its
 * videos, the glow trail and an attached billboard. Some tests set the fields of the controller
 * and its group by hand and call a render method; others run scripted updates first. The results
 * are read from the fixture's recording seams, which keep adding up from call to call. A test
 * therefore clears them, compares counts, or takes the last entry before it judges a second call.
 */
#include "ControllerFixture.h"

#include "powder/Overlays/BillboardManager.h"
#include "testkit/game/ScopedTalents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

// Colours are packed as alpha, red, green and blue from the top byte down, so 0xFF31331F has alpha
// 255.
std::uint32_t AlphaOf(std::uint32_t dwColor)
{
    return dwColor >> 24;
}

// A dot product, so vDir must have length 1 for the result to be in units. From (500, 300)
// straight up, the point (500, 308) gives 8. Height and any sideways offset are ignored.
float DistanceAlong(const D3DXVECTOR3& vPoint, const D3DXVECTOR2& vFrom, const D3DXVECTOR2& vDir)
{
    return (vPoint.x - vFrom.x) * vDir.x + (vPoint.y - vFrom.y) * vDir.y;
}

class ControllerDrawTest : public ControllerTest
{
protected:
    // A charge begun b seconds ago (scene time kStart), aim straight up.
    void ChargedFor(float b)
    {
        Aim(D3DXVECTOR2(0.0f, 1.0f));
        controller->m_bShowAim = 1;
        // The age of a charge is the scene time minus its start. Both are set here because the
        // test renders without running an update.
        controller->m_fChargeStart = kStart - b;
        Scene().m_fSceneTime = kStart;
    }
};

TEST_F(ControllerDrawTest, TheDashesFlowOutwardsAndFadeWithDistance)
{
    // b = 0.1: the first dash starts at fmod(800 x 0.01, 40) = 8; alpha smoothstep(0.5) x 255 at the
    // anchor, falling to 0 at 400 units.
    ChargedFor(0.1f);
    controller->RenderAim();
    controller->Render();
    // Dashes start 40 units apart at 8, 48 and so on up to 368, which makes ten; the next would
    // start at 408, past the reach of 400.
    ASSERT_EQ(10u, lines.m_Lines.size()) << "the aim's dashes once in the frame: the cursor's draw adds none";
    const D3DXVECTOR2 vAnchor = controller->m_vAnchor;
    const D3DXVECTOR2 vUp(0.0f, 1.0f);
    for (std::size_t i = 0; i < lines.m_Lines.size(); ++i)
    {
        const CRecordingStuntLines::TLine& dash = lines.m_Lines[i];
        ASSERT_EQ(2u, dash.points.size());
        const float fStart = 8.0f + 40.0f * static_cast<float>(i);
        EXPECT_NEAR(fStart, DistanceAlong(dash.points[0], vAnchor, vUp), 1e-3f);
        EXPECT_NEAR(fStart + 20.0f, DistanceAlong(dash.points[1], vAnchor, vUp), 1e-3f);
        EXPECT_EQ(2.0f, dash.fWidth);
        EXPECT_EQ(0x00FFFF00u, dash.dwColor & 0x00FFFFFFu) << "yellow";
        // Alpha is taken at the middle of a dash: the first, at 18, gets 127.5 * (1 - 18 / 400),
        // about 121.8, and the last, at 378, about 7. The tolerance of 1 covers the rounding to a
        // whole byte.
        const float fMid = fStart + 10.0f;
        EXPECT_NEAR(127.5f * (1.0f - fMid / 400.0f), static_cast<float>(AlphaOf(dash.dwColor)), 1.0f);
    }

    // b such that the dashes start at 30: the last one is cut at 400.
    lines.m_Lines.clear();
    // 800 * b * b is 30 for this b, about 0.19 s, so the starts run 30, 70 up to 390. The last
    // dash would end at 410 and is cut to 10 units.
    ChargedFor(std::sqrt(30.0f / 800.0f));
    // RenderGlow draws the dashes too, with no call to RenderAim before it.
    controller->RenderGlow();
    ASSERT_EQ(10u, lines.m_Lines.size());
    EXPECT_NEAR(390.0f, DistanceAlong(lines.m_Lines.back().points[0], vAnchor, vUp), 1e-2f);
    EXPECT_NEAR(400.0f, DistanceAlong(lines.m_Lines.back().points[1], vAnchor, vUp), 1e-2f);
}

TEST_F(ControllerDrawTest, DashesShowOnlyWhileChargingOrInATalentsWindUp)
{
    Aim(D3DXVECTOR2(1.0f, 0.0f));
    controller->m_bShowAim = 1;
    controller->RenderAim();
    EXPECT_TRUE(lines.m_Lines.empty()) << "at rest";

    group->m_nActionMode = ACTION_MODE_AIR_STRIKE;
    // In the wind-up the action's time takes the place of the charge's age: 0.02 here counts as b
    // = 0.1, which puts the first dash at 8 again.
    group->m_fActionTime = 0.02f;
    controller->RenderAim();
    const std::size_t nAirStrike = lines.m_Lines.size();
    EXPECT_EQ(10u, nAirStrike) << "b = 0.1";
    EXPECT_NEAR(8.0f,
                DistanceAlong(lines.m_Lines[0].points[0], controller->m_vAnchor, D3DXVECTOR2(1.0f, 0.0f)),
                1e-3f);

    controller->m_bShowAim = 0;
    controller->RenderAim();
    // The list was not cleared, so an unchanged count means that this call added nothing.
    EXPECT_EQ(nAirStrike, lines.m_Lines.size()) << "no aim, no dashes";
}

TEST_F(ControllerDrawTest, TheCursorQuadSitsAtTheAimsEndTurnedAlongIt)
{
    Aim(D3DXVECTOR2(0.6f, 0.8f));
    controller->m_bShowAim = 1;
    controller->m_vLineEnd = D3DXVECTOR2(123.0f, 456.0f);
    controller->Render();
    ASSERT_EQ(1, presentation.QuadCount());
    CRecordingControllerPresentation::TQuad& quad = presentation.Of(controller->m_pCursorText);
    ASSERT_EQ(1u, quad.draws.size());
    const TCursorQuadDraw& draw = quad.draws[0];
    EXPECT_EQ(D3DXVECTOR2(123.0f, 456.0f), draw.vPos);
    EXPECT_EQ(3.0f, draw.fDepth);
    // The axis is the aim turned a quarter turn to the left: (x, y) becomes (-y, x).
    EXPECT_EQ(D3DXVECTOR2(-0.8f, 0.6f), draw.vAxis);
    EXPECT_EQ(0xFFFFFFFFu, draw.dwColor);
    EXPECT_EQ(0.24f, draw.fScale);
    EXPECT_STREQ("ZVDAlphaTechnique", draw.pszTechnique);

    // The technique is chosen again at each draw from the presentation's format. The second draw
    // is added behind the first, so back() reads the new one.
    presentation.m_bOwnFormat = false;
    controller->Render();
    EXPECT_STREQ("BinkAlphaTechnique", quad.draws.back().pszTechnique);

    controller->m_bShowAim = 0;
    controller->Render();
    EXPECT_EQ(2u, quad.draws.size());
}

TEST_F(ControllerDrawTest, TheGlowTrailCoversTheEndPointsTravel)
{
    Aim(D3DXVECTOR2(1.0f, 0.0f));
    controller->m_bShowAim = 1;
    controller->m_vPrevLineEnd = D3DXVECTOR2(0.0f, 0.0f);
    controller->m_vLineEnd = D3DXVECTOR2(40.0f, 0.0f);
    controller->RenderGlow();
    // Ten squares, a = 0.2, from the old end to the new, 20 units behind along the aim.
    ASSERT_EQ(10u, presentation.m_Glow.size());
    // The old end at 0 less 20 units along the aim gives -20; the new end at 40 less 20 gives 20.
    EXPECT_EQ(D3DXVECTOR2(-20.0f, 0.0f), presentation.m_Glow.front().vCentre);
    EXPECT_EQ(D3DXVECTOR2(20.0f, 0.0f), presentation.m_Glow.back().vCentre);
    EXPECT_EQ(40.0f, presentation.m_Glow.front().fSize);
    EXPECT_EQ(0xFF31331Fu, presentation.m_Glow.front().dwColor);
    // Drawing the trail also moves the old end up to the new one, so the next trail starts where
    // this one stopped.
    EXPECT_EQ(controller->m_vLineEnd, controller->m_vPrevLineEnd);

    // A spent body glows violet; a single square becomes two.
    presentation.m_Glow.clear();
    group->m_nState = GROUP_STATE_AFTER_ACTION;
    // The old end now stands at 40, so this trail covers just 5 units, short enough to show the
    // minimum of two squares.
    controller->m_vLineEnd = D3DXVECTOR2(45.0f, 0.0f);
    controller->RenderGlow();
    ASSERT_EQ(2u, presentation.m_Glow.size());
    const std::uint32_t dwViolet = presentation.m_Glow.front().dwColor;
    EXPECT_GT(dwViolet & 0xFFu, (dwViolet >> 16) & 0xFFu) << "more blue than red";
    EXPECT_GT((dwViolet >> 16) & 0xFFu, (dwViolet >> 8) & 0xFFu) << "more red than green";
}

TEST_F(ControllerDrawTest, TheCursorVideoFollowsTheCharge)
{
    const CScopedTalents talents({9});
    CScriptedVideo& charging = presentation.Sprite(0, CURSOR_SPRITE_CHARGING);
    CScriptedVideo& charged = presentation.Sprite(0, CURSOR_SPRITE_CHARGED);
    // The button would come up at update 4, which this test does not reach, so all four updates
    // see a charge still held.
    input.HoldMouse(0, 0, 4);
    // With the air strike the charge takes 0.6 s, the charging video its first half.
    UpdateAt({0.0f, 0.15f});
    EXPECT_EQ(&charging, controller->m_pCursorSprite);
    // 0.15 s of 0.6 s is a quarter of the charge, which is half of the first half that this video
    // covers.
    EXPECT_NEAR(0.5f * charging.GetDuration(), charging.GetTime(), 1e-3f);
    // The video is paused because the controller sets its time from the charge and does not let it
    // run by itself.
    EXPECT_EQ(1, charging.IsPaused());
    EXPECT_EQ(0, sounds.CountOf(91));

    UpdateAt({0.45f, 0.5f});
    EXPECT_EQ(&charged, controller->m_pCursorSprite);
    // 0.5 / 0.6 is about 0.83 of the charge; less the first half and divided by 0.5, that is two
    // thirds of the charged video. Both updates at 0.45 s and 0.5 s fall in this half, yet the
    // sound may play just once.
    EXPECT_NEAR(((0.5f / 0.6f) - 0.5f) / 0.5f * charged.GetDuration(), charged.GetTime(), 1e-3f);
    EXPECT_EQ(1, sounds.CountOf(91)) << "once, when the charged video takes over";
    EXPECT_EQ(&charged, presentation.Of(controller->m_pCursorText).pShown);
}

// Walks the cursor through its videos: deactivate, inactive idle loop, activate, idle loop, and
// the spent one once the body has acted. A video that plays once gives way at the first update
// after it has reached its end, so the test moves its time by hand.
TEST_F(ControllerDrawTest, TheActivateVideoPlaysToItsEndBeforeTheIdleLoop)
{
    CScriptedVideo& activate = presentation.Sprite(0, CURSOR_SPRITE_ACTIVATE);
    CScriptedVideo& idle = presentation.Sprite(0, CURSOR_SPRITE_IDLE);
    CScriptedVideo& idleInactive = presentation.Sprite(0, CURSOR_SPRITE_IDLE_INACTIVE);
    controller->SetActive(0);
    EXPECT_EQ(&presentation.Sprite(0, CURSOR_SPRITE_DEACTIVATE), controller->m_pCursorSprite);
    presentation.Sprite(0, CURSOR_SPRITE_DEACTIVATE).SetTime(1.0f);
    Update(kStart);
    EXPECT_EQ(&idleInactive, controller->m_pCursorSprite);
    EXPECT_EQ(CVideoWrapper::kPlayLoop, idleInactive.GetPlayMode());

    controller->SetActive(1);
    EXPECT_EQ(&activate, controller->m_pCursorSprite);
    EXPECT_EQ(CVideoWrapper::kPlayOnce, activate.GetPlayMode());
    Update(kStart + 0.1f);
    EXPECT_EQ(&activate, controller->m_pCursorSprite) << "still playing";
    activate.SetTime(activate.GetDuration());
    Update(kStart + 0.2f);
    EXPECT_EQ(&idle, controller->m_pCursorSprite);
    // Counts the starts so far; a restart at the next update would raise the number even though
    // the same video stays shown.
    const int nStarts = idle.m_nStarts;
    Update(kStart + 0.3f);
    EXPECT_EQ(nStarts, idle.m_nStarts) << "a loop that plays is not restarted";

    group->m_nState = GROUP_STATE_AFTER_ACTION;
    Update(kStart + 0.4f);
    EXPECT_EQ(&presentation.Sprite(0, CURSOR_SPRITE_SPENT), controller->m_pCursorSprite);
}

TEST_F(ControllerDrawTest, AnAttachedBillboardKeepsOutOfTheAimsWayAndFadesIn)
{
    TBillboardPlacement placement;
    placement.vPos = D3DXVECTOR3(0.0f, 0.0f, 20.0f);
    placement.fWidth = 100.0f;
    placement.fHeight = 50.0f;
    placement.fScale = 0.5f;
    CTempSprite* pPopup = billboards.Popup(placement);
    controller->m_pBillboard = pPopup;
    Aim(D3DXVECTOR2(1.0f, 0.0f));
    Update(kStart);

    // Straight along the aim (90 degrees from +y), the popup is turned 60 degrees away from it, then
    // held within 70 degrees of the direction to the level's centre.
    const D3DXVECTOR2 c = group->m_vCentre;
    const D3DXVECTOR2 vToCentre(960.0f - c.x, 540.0f - c.y);
    // atan2 takes x first here, so angles run from +y towards +x, as the sin and cos below expect.
    // For a body near (500, 300) the centre lies at about 62 degrees; the aim at 90 plus 60 gives
    // 150, which is more than 70 away, so the popup is held at about 132.
    const float fCentre = std::atan2(vToCentre.x, vToCentre.y);
    const float t = fCentre + 70.0f * std::numbers::pi_v<float> / 180.0f;
    EXPECT_NEAR(std::sin(t), controller->m_vBillboardDir.x, 1e-4f);
    EXPECT_NEAR(std::cos(t), controller->m_vBillboardDir.y, 1e-4f);

    const float r = std::max(group->m_fRadius, 80.0f);
    const TBillboardPlacement& now = billboards.Of(pPopup);
    // The offset is the radius, at least 80, plus 0.9 of the scaled width (45) across and 0.6 of
    // the scaled height (15) upwards. The factor 0.05 turns level units into the placement's
    // units.
    EXPECT_NEAR(0.05f * (c.x + std::sin(t) * (r + 0.9f * 100.0f * 0.5f)), now.vPos.x, 1e-2f);
    EXPECT_NEAR(0.05f * (c.y + std::cos(t) * (r + 0.6f * 50.0f * 0.5f)), now.vPos.y, 1e-2f);
    EXPECT_EQ(20.0f, now.vPos.z);
    // A tenth of the full 255 after the first update: the popup starts to fade in and does not
    // appear at once.
    EXPECT_NEAR(25.5f, now.fAlpha, 1e-4f);

    // Without a group the popup ends.
    controller->m_pGroup = nullptr;
    Update(kStart + 0.1f);
    EXPECT_EQ(nullptr, controller->m_pBillboard);
    ASSERT_EQ(1u, billboards.m_Ended.size());
}

} // namespace
