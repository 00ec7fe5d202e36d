/*
 * Puts up a short video clip after a performed stunt, chosen by game mode from the stunt count or
 * the score multiplier. ShowStuntMarkers picks the clip and allows one marker at a time,
 * ShowClipMarker builds the sprite and plays the sound, and ClipMarkerPosition moves the spot
 * inwards. The stunt must be counted in the scene before this runs, or the clip would show the
 * previous number.
 */
#include "powder/Scoring/StuntMarkers.h"

#include "powder/App/GameManager.h"
#include "powder/Effects/BackScreens.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameMode.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"
#include "powder/Scoring/ScoreCombo.h"
#include "powder/Scoring/StuntSprites.h"

#include <cmath>

namespace
{
constexpr int kMarkerKind = 2;
constexpr float kMarkerBack = 100.0f;
constexpr float kMarkerDepth = 40.0f;
constexpr float kMarkerLife = 2.0f;
constexpr float kMarkerFade = 0.1f;
constexpr float kSpriteScaleMargin = 0.1f;
constexpr float kStuntCountSize = 0.3f;
constexpr float kComboSize = 0.4f;
constexpr int kMarkerSound = 107;

bool IsMarkerShowing(const CGameScene& scene)
{
    // A scene without a sprite list counts as showing no marker.
    return scene.m_pSprites && scene.m_pSprites->HasKind(kMarkerKind);
}
} // namespace

D3DXVECTOR2 ClipMarkerPosition(const CGameScene& scene, const D3DXVECTOR2& vNear)
{
    const D3DXVECTOR2 vCentre((scene.m_fLeft + scene.m_fRight) * 0.5f,
                              (scene.m_fTop + scene.m_fBottom) * 0.5f);
    D3DXVECTOR2 vOut = vNear - vCentre;
    const float fLength = std::sqrt(vOut.x * vOut.x + vOut.y * vOut.y);
    // The exact middle has no direction to normalise; the zero vector avoids dividing by 0 and
    // leaves x as it is.
    vOut = fLength > 0.0f ? vOut / fLength : D3DXVECTOR2(0.0f, 0.0f);
    // A point level with the middle counts as above it.
    const float fDown = vOut.y < 0.0f ? -kMarkerBack : kMarkerBack;
    // x moves by its share of the unit direction but y by the full 100: with the middle at (0, 0),
    // the point (400, 300) has direction (0.8, 0.6) and gives (320, 200).
    return D3DXVECTOR2(vNear.x - vOut.x * kMarkerBack, vNear.y - fDown);
}

void ShowClipMarker(CGameScene& scene, CVideoWrapper* pClip, const D3DXVECTOR2& vNear, float fSizeFactor,
                    int nSound)
{
    CVideoWrapper* pPlayer = gGlobalGameManager ? gGlobalGameManager->GetClipVideo() : nullptr;
    IStuntSprites* pSprites = GetStuntSprites();
    if (pPlayer && pSprites)
    {
        const D3DXVECTOR2 vAt = ClipMarkerPosition(scene, vNear);
        TStuntSprite sprite;
        sprite.nSource = STUNT_SPRITE_CLIP;
        sprite.pPlayer = pPlayer;
        sprite.pClip = pClip;
        sprite.vPos = D3DXVECTOR3(vAt.x, vAt.y, kMarkerDepth);
        sprite.fLife = kMarkerLife;
        // A level scale of 1.0 with the combo factor 0.4 gives a size of 0.36.
        sprite.fSize = (scene.m_fLevelScale - kSpriteScaleMargin) * fSizeFactor;
        sprite.fFade = kMarkerFade;
        sprite.fFadeIn = 0.0f;
        sprite.nTextFlagWord = 1;
        // IsMarkerShowing looks for this kind, so it is what holds back a second marker while the
        // first is up.
        sprite.nKind = kMarkerKind;
        pSprites->CreateSprite(sprite);
    }
    // Outside the condition on purpose of order: the sound plays even when no clip player or
    // sprite renderer is there to show the clip.
    PlaySceneSound(nSound, 1.0f, 1.0f);
}

void ShowStuntMarkers(CGameScene& scene, const D3DXVECTOR2& vShownAt)
{
    if (!gGlobalGameManager)
        return;
    const int nMode = scene.m_nGameMode;
    CVideoWrapper* pClip = nullptr;
    float fSize = 0.0f;
    if (nMode == GAME_MODE_MASTER_SHOTS || nMode == GAME_MODE_FREESTYLE)
    {
        pClip = gGlobalGameManager->GetStuntCountClip(scene.m_nStuntsPerformed);
        fSize = kStuntCountSize;
    }
    else if (nMode == GAME_MODE_COMBO_RUSH)
    {
        pClip = gGlobalGameManager->GetComboClip(scene.GetScoreMultiplier());
        fSize = kComboSize;
    }
    // Other game modes leave the clip null, and so may a number without a clip; then there is no
    // sound and no flash either.
    if (!pClip || IsMarkerShowing(scene))
        return;
    ShowClipMarker(scene, pClip, vShownAt, fSize, kMarkerSound);
    if (scene.m_pBackScreens)
        scene.m_pBackScreens->Flash(kStuntFlashDuration, kStuntFlashStrength);
}
