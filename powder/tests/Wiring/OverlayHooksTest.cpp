// The overlays' sprites as the booted game reaches them in play on the sample event: the round target's
// count rides on its icon (timed by it and gone with it), digits on a sprite climb with it, and the
// popup turns the game's own camera to its sprite, which the camera lets go of when the sprite is deleted.

#include "powder/App/SharedTextureSlots.h"
#include "powder/DigitFont.h"
#include "powder/Effects/FloatingCamera.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Round/RoundTargetSprites.h"
#include "powder/Scoring/StuntSprites.h"
#include "powder/tests/Wiring/BootedGameFixture.h"
#include "powder/tests/Wiring/OverlayPlay.h"

#include <cmath>

namespace wiring_test
{
namespace
{

float PlaneDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

class OverlaysInPlay : public BootedGameTest
{
protected:
    CRoundTarget* PlayUntilTheCountShows(CGameScene& scene)
    {
        return wiring_test::PlayUntilTheCountShows(scene,
                                                   [this]
                                                   {
                                                       RunUpdates(1);
                                                       RenderFrame();
                                                   });
    }
};

TEST_F(OverlaysInPlay, TheGameInstallsTheSpritesRiseForTheDigits)
{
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
        EXPECT_FLOAT_EQ(pIcon->m_fRise, p->m_vVel.y);
    }

    // The round lets the icon go: the count fades out with it, timed by the icon's own clock.
    pTarget->HideSprite();
    RunUpdates(6);
    for (const TParticle* p : GlyphsRidingOn(*scene.m_pParticles, pIcon))
        EXPECT_NEAR(pIcon->m_fLife, p->m_fLife, 0.05f);
    for (int i = 0; i < 240 && scene.m_pSprites->CountOfKind(kSpriteKindRoundTarget) > 0; ++i)
        RunUpdates(1);
    EXPECT_EQ(0, scene.m_pSprites->CountOfKind(kSpriteKindRoundTarget)) << "the hidden icon died";
    EXPECT_TRUE(GlyphsRidingOn(*scene.m_pParticles, nullptr).empty()) << "no glyph keeps a deleted owner";
    RunUpdates(60);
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
    picture.fLife = 30.0f;
    picture.fSize = 1.0f;
    picture.fFade = 1.0f;
    CTempSprite* pSprite = pSprites->CreateSprite(picture);
    ASSERT_NE(nullptr, pSprite);
    ASSERT_GT(pSprite->m_fRise, 0.0f) << "pictures rise";
    pTargets->DrawDigits("12", pSprite->m_vPosition, 7.0f, 0xFFFFFFFFu, pSprite);
    std::vector<TParticle*> glyphs = GlyphsRidingOn(*scene.m_pParticles, pSprite);
    ASSERT_EQ(2u, glyphs.size());
    EXPECT_FLOAT_EQ(pSprite->m_fRise, glyphs[0]->m_vVel.y);

    const float fSpriteFrom = pSprite->m_vPosition.y;
    const float fGlyphFrom = glyphs[0]->m_vPos.y;
    RunUpdates(60);
    glyphs = GlyphsRidingOn(*scene.m_pParticles, pSprite);
    ASSERT_EQ(2u, glyphs.size());
    const float fSpriteClimb = pSprite->m_vPosition.y - fSpriteFrom;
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
    ASSERT_GT(fAwayBefore, 100.0f) << "the popup is placed off the level's middle";
    RunUpdates(60);
    EXPECT_EQ(kCameraModeSpriteFocus, pCamera->GetMode()) << "the camera stays on the open popup";
    // It aims at the sprite, with the orbit's small drift, and turns toward it.
    EXPECT_LT(PlaneDistance(pCamera->GetLookAtTarget(), pPopup->m_vPosition), 40.0f);
    EXPECT_LT(PlaneDistance(pCamera->GetLookAt(), pPopup->m_vPosition), fAwayBefore - 1.0f);

    EXPECT_EQ(1, GetBillboardManager()->CloseBillboard());
    EXPECT_NE(kCameraModeSpriteFocus, pCamera->GetMode());
    for (int i = 0; i < 600 && scene.m_pSprites->CountOfKind(kSpriteKindPopup) > 0; ++i)
        RunUpdates(1);
    EXPECT_EQ(0, scene.m_pSprites->CountOfKind(kSpriteKindPopup)) << "the closed popup faded out";
    EXPECT_EQ(nullptr, pCamera->GetFocusSprite());
    RunUpdates(10);
}

} // namespace
} // namespace wiring_test
