// The overlays' sprites as the booted game reaches them in play on the sample event: the round target's
// count rides on its icon (timed by it and gone with it), digits on a sprite climb with it, and the
// popup turns the game's own camera to its sprite, which the camera lets go of when the sprite is deleted.

#include "coreengine/Graphics/GraphicsDeviceResource.h"
#include "platform/d3d9/D3D9TestHooks.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/DigitFont.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Round/RoundServices.h"
#include "powder/Round/RoundTargetSprites.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/ScoreMove.h"
#include "powder/Scoring/Stunt.h"
#include "powder/Scoring/StuntSprites.h"
#include "powder/tests/Wiring/BootedGameFixture.h"
#include "powder/tests/Wiring/OverlayPlay.h"

#include <cmath>

namespace wiring_test
{
namespace
{

// Height is left out: only x and y count, so (3, 4, 50) lies 5 away from the origin. The camera
// checks use it to compare a look-at point with a sprite that may stand at another z.
float PlaneDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

class OverlaysInPlay : public BootedGameTest
{
protected:
    // The namespace qualifier is needed, since the bare name would find this member and recurse.
    // The lambda is the step handed to the shared helper: one update, then one frame. The result
    // can be null, so callers assert it before reading the target.
    CRoundTarget* PlayUntilTheCountShows(CGameScene& scene)
    {
        return wiring_test::PlayUntilTheCountShows(scene,
                                                   [this]
                                                   {
                                                       RunUpdates(1);
                                                       RenderFrame();
                                                   });
    }

    int DrawsOfAFrame()
    {
        IDirect3DDevice9* pDevice = Manager().GetGraphicsDevice()->GetD3DDevice();
        // Cleared right before the frame, so the entries read below belong to this frame alone and
        // not to those drawn earlier.
        D3D9TestClearDrawLog(pDevice);
        RenderFrame();
        int nDraws = 0;
        for (UINT i = 0; i < D3D9TestDrawLogSize(pDevice); ++i)
        {
            const D3D9LogKind kind = D3D9TestDrawLogEntry(pDevice, i)->Kind;
            // Indexed or not, from buffers or from user memory, each of the four draw calls counts
            // as one; log entries of other kinds add 0.
            nDraws += kind == D3D9LogKind::DrawPrimitive || kind == D3D9LogKind::DrawIndexedPrimitive ||
                              kind == D3D9LogKind::DrawPrimitiveUP ||
                              kind == D3D9LogKind::DrawIndexedPrimitiveUP
                          ? 1
                          : 0;
        }
        return nDraws;
    }

    // The draws a frame makes for one sprite: the frame's with it, less the same frame's with the sprite
    // passed over by every pass (a dead sprite until the next update removes it).
    int DrawsOf(CTempSprite* pSprite)
    {
        const int nWith = DrawsOfAFrame();
        const float fLife = pSprite->m_fLife;
        // Both frames are rendered with no update between them, so the sprite is still in its list
        // when its life is put back and the rest of the scene is the same. With 120 draws against
        // 119, the sprite accounts for 1.
        pSprite->m_fLife = -1.0f;
        const int nWithout = DrawsOfAFrame();
        pSprite->m_fLife = fLife;
        return nWith - nWithout;
    }
};

TEST_F(OverlaysInPlay, TheGamesSeamsMakeRoundClipsTargetIconsAndStuntIconsAsDrawnSprites)
{
    CGameScene& scene = LoadEventWithOverlays(1, 1, 1);
    // The round's target icon, as play shows it.
    CRoundTarget* pTarget = PlayUntilTheCountShows(scene);
    ASSERT_NE(nullptr, pTarget) << "the sample event's first round has a target of three stunts";
    CTempSprite* pTargetIcon = pTarget->m_pSprite;
    ASSERT_NE(nullptr, pTargetIcon);
    EXPECT_EQ(kSpriteKindRoundTarget, pTargetIcon->m_nKind);

    // A round clip through the game's round services, as a round's start cues one.
    IRoundServices* pServices = GetRoundServices();
    ASSERT_NE(nullptr, pServices);
    TRoundClipSprite clip;
    clip.eClip = ROUND_CLIP_FINAL_ROUND;
    clip.vPos = D3DXVECTOR2((scene.m_fLeft + scene.m_fRight) * 0.5f, (scene.m_fBottom + scene.m_fTop) * 0.5f);
    // Taken before the call, because announcements may already be showing; the check is for
    // exactly one more.
    const int nClipsBefore = scene.m_pSprites->CountOfKind(kSpriteKindAnnouncement);
    pServices->ShowRoundClip(clip);
    ASSERT_EQ(nClipsBefore + 1, scene.m_pSprites->CountOfKind(kSpriteKindAnnouncement));
    CTempSprite* pClip = nullptr;
    // The loop doesn't stop at the first match: if several announcements are listed, the last one
    // in list order is kept.
    for (int i = 0; i < scene.m_pSprites->GetSize(); ++i)
    {
        CTempSprite* pSprite = scene.m_pSprites->GetAt(i);
        if (pSprite->m_nKind == kSpriteKindAnnouncement)
            pClip = pSprite;
    }
    ASSERT_NE(nullptr, pClip);
    EXPECT_NE(nullptr, pClip->GetVideo()) << "the sample's title clip plays on it";

    // A stunt icon as a performed stunt floats it.
    ASSERT_NE(nullptr, scene.m_pStuntTracker);
    CStunt stunt(SCORE_SLIDE, 5.0f);
    stunt.m_vPosition = D3DXVECTOR2(clip.vPos.x - 150.0f, clip.vPos.y);
    scene.m_pStuntTracker->m_Stunts.Add(stunt);
    // Perform is called on the element the tracker's list hands back, not on the local stunt. The
    // icon looked up next is expected to exist as soon as this returns, with no update in between.
    scene.m_pStuntTracker->m_Stunts.GetLast()->Perform();
    CTempSprite* pStuntIcon = scene.m_pSprites->FindKind(kSpriteKindStuntIcon);
    ASSERT_NE(nullptr, pStuntIcon);
    EXPECT_EQ(Manager().GetStuntIcon(SCORE_SLIDE), pStuntIcon->GetTexture());

    RunUpdates(1);
    const struct
    {
        const char* pszWhat;
        CTempSprite* pSprite;
    } drawn[] = {{"round clip", pClip}, {"target icon", pTargetIcon}, {"stunt icon", pStuntIcon}};
    // At least one draw is asked for, not an exact number. Each sprite costs two rendered frames,
    // and a failed expectation still lets the remaining sprites be measured.
    for (const auto& d : drawn)
        EXPECT_GE(DrawsOf(d.pSprite), 1) << d.pszWhat;
}

TEST_F(OverlaysInPlay, TheGameInstallsTheSpritesRiseForTheDigits)
{
    // No event is loaded here: the boot alone must have put this very function in place, as the
    // addresses are compared.
    EXPECT_EQ(&RiseOfTempSprite, DigitFont::GetSpriteRiseReader());
}

TEST_F(OverlaysInPlay, ATargetsCountRidesOnItsIconLivesAsLongAndGoesWithIt)
{
    CGameScene& scene = LoadEventWithOverlays(1, 1, 1);
    ASSERT_NE(nullptr, scene.m_pParticles);
    CRoundTarget* pTarget = PlayUntilTheCountShows(scene);
    ASSERT_NE(nullptr, pTarget) << "the sample event's first round has a target of three stunts";
    CTempSprite* pIcon = pTarget->m_pSprite;
    RunUpdates(1);
    const std::vector<TParticle*> glyphs = GlyphsRidingOn(*scene.m_pParticles, pIcon);
    ASSERT_EQ(2u, glyphs.size()) << "\"x3\"";
    for (const TParticle* p : glyphs)
    {
        EXPECT_GT(p->m_fLife, 1e30f) << "a glyph lives as long as the icon";
        // The glyph's upward speed equals the icon's rise, which keeps the count at the same place
        // on the icon as both climb.
        EXPECT_FLOAT_EQ(pIcon->m_fRise, p->m_vVel.y);
    }

    // The round lets the icon go: the count fades out with it, timed by the icon's own clock.
    pTarget->HideSprite();
    // The icon must still be alive after these few updates, because its life is read in the loop
    // below. Once the wait for its removal is over, pIcon must not be dereferenced.
    RunUpdates(6);
    for (const TParticle* p : GlyphsRidingOn(*scene.m_pParticles, pIcon))
        EXPECT_NEAR(pIcon->m_fLife, p->m_fLife, 0.05f);
    // The wait is capped at 240 updates, so an icon that never dies fails the expectation below
    // instead of hanging the test.
    for (int i = 0; i < 240 && scene.m_pSprites->CountOfKind(kSpriteKindRoundTarget) > 0; ++i)
        RunUpdates(1);
    EXPECT_EQ(0, scene.m_pSprites->CountOfKind(kSpriteKindRoundTarget)) << "the hidden icon died";
    EXPECT_TRUE(GlyphsRidingOn(*scene.m_pParticles, nullptr).empty()) << "no glyph keeps a deleted owner";
    RunUpdates(60);
    // This counts every live text glyph in the scene, not just those of this icon, so other text
    // on show would fail it too.
    EXPECT_EQ(0u, scene.m_pParticles->GetSlice(PARTICLE_TEXT).LiveCount()) << "the let-go glyphs faded out";
}

TEST_F(OverlaysInPlay, DigitsOnAPictureSpriteClimbWithIt)
{
    CGameScene& scene = LoadEventWithOverlays(1, 1, 1);
    RunUpdates(2);
    IStuntSprites* pSprites = GetStuntSprites();
    IRoundTargetSprites* pTargets = GetRoundTargetSprites();
    ASSERT_NE(nullptr, pSprites);
    ASSERT_NE(nullptr, pTargets);
    TStuntSprite picture;
    picture.pTexture = Manager().m_apSharedTextures[kSharedBlackTexture];
    picture.vPos = D3DXVECTOR3(600.0f, 500.0f, 10.0f);
    // The sprite is read again after 60 updates, so its life has to outlast them.
    picture.fLife = 30.0f;
    picture.fSize = 1.0f;
    picture.fFade = 1.0f;
    CTempSprite* pSprite = pSprites->CreateSprite(picture);
    ASSERT_NE(nullptr, pSprite);
    // With a rise of zero, glyphs that stand still would pass the speed comparison below.
    ASSERT_GT(pSprite->m_fRise, 0.0f) << "pictures rise";
    // The last argument names the sprite as the digits' owner; the glyphs are found by it and
    // released by it at the end.
    pTargets->DrawDigits("12", pSprite->m_vPosition, 7.0f, 0xFFFFFFFFu, pSprite);
    std::vector<TParticle*> glyphs = GlyphsRidingOn(*scene.m_pParticles, pSprite);
    ASSERT_EQ(2u, glyphs.size());
    EXPECT_FLOAT_EQ(pSprite->m_fRise, glyphs[0]->m_vVel.y);

    const float fSpriteFrom = pSprite->m_vPosition.y;
    const float fGlyphFrom = glyphs[0]->m_vPos.y;
    RunUpdates(60);
    // Gathered afresh, so the glyph measured is one that still rides on the sprite after the
    // updates.
    glyphs = GlyphsRidingOn(*scene.m_pParticles, pSprite);
    ASSERT_EQ(2u, glyphs.size());
    const float fSpriteClimb = pSprite->m_vPosition.y - fSpriteFrom;
    // The tolerance below is a tenth of this climb, so it must be clearly positive: for a climb of
    // 40 the glyph may be off by 4.
    ASSERT_GT(fSpriteClimb, 1.0f);
    EXPECT_NEAR(fSpriteClimb, glyphs[0]->m_vPos.y - fGlyphFrom, fSpriteClimb * 0.1f);
    pTargets->ReleaseDigits(pSprite);
}

TEST_F(OverlaysInPlay, ThePopupTurnsTheGamesCameraToItsSpriteUntilTheSpriteIsGone)
{
    CGameScene& scene = LoadEventWithOverlays(1, 1, 1);
    RunUpdates(2);
    CFloatingCamera* pCamera = scene.m_pCamera;
    ASSERT_NE(nullptr, pCamera);
    ASSERT_EQ(1, GetBillboardManager()->ShowBillboard(
                     12, D3DXVECTOR2(scene.m_fLeft + 100.0f, (scene.m_fBottom + scene.m_fTop) * 0.5f)));
    CTempSprite* pPopup = GetActiveBillboardSprite();
    ASSERT_NE(nullptr, pPopup);
    EXPECT_EQ(CameraFocusOf(pPopup), pCamera->GetFocusSprite());
    EXPECT_EQ(kCameraModeSpriteFocus, pCamera->GetMode());
    const float fAwayBefore = PlaneDistance(pCamera->GetLookAt(), pPopup->m_vPosition);
    // The camera needs some way to turn, or the later check that it came closer would show
    // nothing.
    ASSERT_GT(fAwayBefore, 100.0f) << "the popup is placed off the level's middle";
    RunUpdates(60);
    EXPECT_EQ(kCameraModeSpriteFocus, pCamera->GetMode()) << "the camera stays on the open popup";
    // It aims at the sprite, with the orbit's small drift, and turns toward it.
    EXPECT_LT(PlaneDistance(pCamera->GetLookAtTarget(), pPopup->m_vPosition), 40.0f);
    // The aim must already be near the sprite, but the look-at point only has to be on its way:
    // starting 400 off, anything under 399 passes.
    EXPECT_LT(PlaneDistance(pCamera->GetLookAt(), pPopup->m_vPosition), fAwayBefore - 1.0f);

    EXPECT_EQ(1, GetBillboardManager()->CloseBillboard());
    // The camera leaves the focus mode on closing, while the popup's sprite may still be fading.
    EXPECT_NE(kCameraModeSpriteFocus, pCamera->GetMode());
    for (int i = 0; i < 600 && scene.m_pSprites->CountOfKind(kSpriteKindPopup) > 0; ++i)
        RunUpdates(1);
    EXPECT_EQ(0, scene.m_pSprites->CountOfKind(kSpriteKindPopup)) << "the closed popup faded out";
    // Checked once the sprite has left the list, when a focus still held would point at a deleted
    // object.
    EXPECT_EQ(nullptr, pCamera->GetFocusSprite());
    // Nothing is checked after these updates; they make the camera run on with its former focus
    // gone.
    RunUpdates(10);
}

} // namespace
} // namespace wiring_test
