/*
 * Shows round targets on screen: a floating icon with the number still missing, and a short effect
 * when a target is met or missed. ShowSprite prefers an animated icon and falls back to a still
 * one. From then on m_fIconVideoStart tells the two apart: FLT_MAX means there is no animation to
 * sync, play or switch. Everything is drawn through the installed IRoundTargetSprites, and the
 * sprites belong to the scene's list, so a target only borrows its pointer until HideSprite clears
 * it.
 */
#include "powder/App/GameManager.h"
#include "powder/Round/RoundTarget.h"
#include "powder/Round/RoundTargetSprites.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/SceneSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{
constexpr float kIconDepth = -5.0f;
constexpr float kSpriteFadeSeconds = 0.2f;
constexpr float kStillIconSize = 0.75f;
constexpr float kRadiusPerSize = 256.0f;
constexpr int kTargetSpriteKind = 100;
// The icon animates over its first 30 frames and then holds.
constexpr float kIconAnimationFrames = 30.0f;
constexpr float kHiddenSpriteLife = 0.8f;
constexpr float kResultExtraLife = 0.2f;
constexpr int kMetEffectIcon = 14;
constexpr int kMissedEffectIcon = 15;

constexpr float kDigitOffsetX = 55.0f;
constexpr float kDigitOffsetY = -40.0f;
constexpr float kShownDigitDepth = -3.0f;
constexpr float kUpdatedDigitDepth = 22.0f;
constexpr float kDigitSize = 7.0f;
constexpr std::uint32_t kDigitColor = 0xFFFFFFFFu;

constexpr int kTargetShownSound = 75;
constexpr int kTargetMissedSound = 77;

// The clock of the icon animations, separate from scene time: 150 frames at a step of 0.02 give 3
// seconds.
float TotalGameTime()
{
    return gGlobalGameManager
               ? static_cast<float>(gGlobalGameManager->m_nFrameCount) * gGlobalGameManager->m_fFrameStep
               : 0.0f;
}

float SceneTime()
{
    return gGlobalPointerToScene ? gGlobalPointerToScene->m_fSceneTime : 0.0f;
}

// How many are still missing; wide enough for any count and progress a file holds.
long long Missing(const CRoundTarget& target)
{
    // Widened before subtracting, because a negative progress could take an int difference out of
    // range.
    return static_cast<long long>(target.m_nCount) - target.m_nProgress;
}

// "x3" beside the icon while more than one is missing.
void DrawMissingCount(IRoundTargetSprites& sprites, const CRoundTarget& target, float fDepth)
{
    const long long nMissing = Missing(target);
    if (nMissing <= 1)
        return;
    char szText[32];
    std::snprintf(szText, sizeof szText, "x%lld", nMissing);
    // The digits sit at a fixed offset from the icon: a target at (100, 200) has them at (155,
    // 160).
    const D3DXVECTOR3 vPos(target.m_fPosX + kDigitOffsetX, target.m_fPosY + kDigitOffsetY, fDepth);
    sprites.DrawDigits(szText, vPos, kDigitSize, kDigitColor, target.m_pSprite);
}

TTargetSprite SpriteAt(const CRoundTarget& target, float fLife, float fSize)
{
    TTargetSprite sprite;
    sprite.vPos = D3DXVECTOR3(target.m_fPosX, target.m_fPosY, kIconDepth);
    sprite.fLife = fLife;
    sprite.fSize = fSize;
    sprite.fFadeTime = kSpriteFadeSeconds;
    sprite.nKind = kTargetSpriteKind;
    return sprite;
}

// The animated icon and result effect are drawn at radius / 256; without a usable radius they take
// the still icon's size.
float EffectSize(const CRoundTarget& target)
{
    const float fRadius = target.m_fRadius;
    // FLT_MAX is a finite number, so the "not given" value needs its own test beside the one for
    // infinity and NaN. A radius of 128 gives size 0.5.
    if (!std::isfinite(fRadius) || fRadius <= 0.0f || fRadius == FLT_MAX)
        return kStillIconSize;
    return fRadius / kRadiusPerSize;
}

// The time of the icon's first frames; a video without frames does not animate.
float AnimationSeconds(IRoundTargetSprites& sprites, CVideoWrapper* pVideo)
{
    const int nFrames = sprites.GetVideoFrameCount(pVideo);
    if (nFrames <= 0)
        return 0.0f;
    // A video of 90 frames lasting 3 seconds animates for 3 * 30 / 90 = 1 second.
    return sprites.GetVideoDuration(pVideo) * kIconAnimationFrames / static_cast<float>(nFrames);
}
} // namespace

// Both results are written on every call, as null when no sprites are installed, so the two
// pointers passed in must not be null.
void CRoundTarget::GetIconTextures(CTextureHandle** ppTexture, CVideoWrapper** ppVideo) const
{
    IRoundTargetSprites* pSprites = GetRoundTargetSprites();
    const int nIcon = GetIconIndex();
    *ppTexture = pSprites ? pSprites->GetStuntIcon(nIcon) : nullptr;
    *ppVideo = pSprites ? pSprites->GetAnimatedStuntIcon(nIcon) : nullptr;
}

void CRoundTarget::ShowSprite()
{
    IRoundTargetSprites* pSprites = GetRoundTargetSprites();
    // A target shows one icon at a time, and none once its count is reached. A default target with
    // count 0 is therefore not shown either.
    if (!pSprites || m_pSprite || m_nProgress >= m_nCount)
        return;
    CTextureHandle* pTexture = nullptr;
    CVideoWrapper* pVideo = nullptr;
    GetIconTextures(&pTexture, &pVideo);
    // Each target plays its own copy, since the animated icon is shared by index. If no copy can
    // be made, the still icon is used.
    m_pIconVideo = pVideo ? pSprites->CreateVideoInstance(pVideo) : nullptr;
    if (m_pIconVideo)
        ShowAnimatedIcon(*pSprites);
    else
        ShowStillIcon(*pSprites, pTexture);
    if (!m_pSprite)
        return;
    DrawMissingCount(*pSprites, *this, kShownDigitDepth);
    PlaySceneSound(kTargetShownSound, 1.0f, 1.0f);
}

// Expects m_pIconVideo to be set by ShowSprite and passes its ownership to the new sprite.
void CRoundTarget::ShowAnimatedIcon(IRoundTargetSprites& sprites)
{
    TTargetSprite sprite = SpriteAt(*this, FLT_MAX, EffectSize(*this));
    sprite.pVideo = m_pIconVideo;
    m_pSprite = sprites.CreateSprite(sprite);
    m_fIconVideoStart = TotalGameTime();
    m_fIconVideoEnd = m_fIconVideoStart + AnimationSeconds(sprites, m_pIconVideo);
    // The sprite owns the video now (or has dropped it when it could not be made).
    m_pIconVideo = nullptr;
    // The video is paused because SyncSpriteVideo sets its time from the game clock; playing by
    // itself it would run past the first frames.
    if (m_pSprite)
        sprites.PauseSpriteVideo(m_pSprite);
    else
        m_fIconVideoStart = FLT_MAX;
}

void CRoundTarget::ShowStillIcon(IRoundTargetSprites& sprites, CTextureHandle* pTexture)
{
    // Marks the icon as still, so that the video calls elsewhere skip it.
    m_fIconVideoStart = FLT_MAX;
    TTargetSprite sprite = SpriteAt(*this, FLT_MAX, kStillIconSize);
    sprite.pTexture = pTexture;
    m_pSprite = sprites.CreateSprite(sprite);
}

void CRoundTarget::UpdateCountText()
{
    IRoundTargetSprites* pSprites = GetRoundTargetSprites();
    if (!pSprites || !m_pSprite)
        return;
    // The old digits go first, or two numbers would overlap. When only one is missing, nothing new
    // is drawn and the icon stands alone.
    pSprites->ReleaseDigits(m_pSprite);
    DrawMissingCount(*pSprites, *this, kUpdatedDigitDepth);
}

void CRoundTarget::SyncSpriteVideo()
{
    IRoundTargetSprites* pSprites = GetRoundTargetSprites();
    if (!pSprites || !m_pSprite || m_fIconVideoStart == FLT_MAX)
        return;
    // Clamping to the end holds the last animated frame. With start 10 and end 11, a game time of
    // 10.4 sets 0.4 and a game time of 15 sets 1.
    const float fTime = std::min(TotalGameTime(), m_fIconVideoEnd) - m_fIconVideoStart;
    pSprites->SetSpriteVideoTime(m_pSprite, fTime);
}

void CRoundTarget::HideSprite()
{
    IRoundTargetSprites* pSprites = GetRoundTargetSprites();
    if (!m_pSprite)
        return;
    if (pSprites)
    {
        // Replaces the endless life given at creation, so the sprite can now run out.
        pSprites->SetSpriteLife(m_pSprite, kHiddenSpriteLife);
        // The target stops syncing a sprite it has forgotten, so the paused video must run by
        // itself from here.
        if (m_fIconVideoStart != FLT_MAX)
            pSprites->PlaySpriteVideo(m_pSprite);
    }
    // Cleared even when no sprites are installed. A null pointer is also what lets ShowSprite make
    // a new icon later.
    m_pSprite = nullptr;
}

// Unlike the icon, the effect has no still picture to fall back on: without its video nothing is
// shown.
void CRoundTarget::ShowResultEffect(int bMet)
{
    IRoundTargetSprites* pSprites = GetRoundTargetSprites();
    if (!pSprites)
        return;
    CVideoWrapper* pEffect = pSprites->GetAnimatedStuntIcon(bMet ? kMetEffectIcon : kMissedEffectIcon);
    m_pResultSprite = nullptr;
    if (CVideoWrapper* pVideo = pEffect ? pSprites->CreateVideoInstance(pEffect) : nullptr)
    {
        // The sprite outlives its video by 0.2 seconds, so a video of 1.5 seconds gets a life of
        // 1.7.
        TTargetSprite sprite =
            SpriteAt(*this, pSprites->GetVideoDuration(pVideo) + kResultExtraLife, EffectSize(*this));
        sprite.pVideo = pVideo;
        m_pResultSprite = pSprites->CreateSprite(sprite);
    }
    // The sprite list owns the effect from here on.
    m_pResultSprite = nullptr;
}

// The type changes in any case, but only an animated icon on screen gets a new picture; a still
// one keeps its texture.
void CRoundTarget::SetType(int nType)
{
    m_nType = nType;
    IRoundTargetSprites* pSprites = GetRoundTargetSprites();
    if (!pSprites || !m_pSprite || m_fIconVideoStart == FLT_MAX)
        return;
    CVideoWrapper* pIcon = pSprites->GetAnimatedStuntIcon(GetIconIndex());
    CVideoWrapper* pVideo = pIcon ? pSprites->CreateVideoInstance(pIcon) : nullptr;
    if (!pVideo)
        return;
    // The sprite takes over the new copy here. It is then paused like the first one, since
    // SyncSpriteVideo still sets its time.
    pSprites->SwitchSpriteVideo(m_pSprite, pVideo);
    pSprites->PauseSpriteVideo(m_pSprite);
}

void ShowMissedRoundTargets(DynArray<CRoundTarget>& targets)
{
    const float fNow = SceneTime();
    int nMissed = 0;
    for (CRoundTarget& target : targets)
    {
        // A target whose count was reached but whose hold is still running is not missed, which
        // agrees with IsMet.
        if (target.m_bDone || target.m_fCompletionTime <= fNow)
            continue;
        target.ShowResultEffect(0);
        ++nMissed;
    }
    // Played after the loop, so several missed targets still make one sound.
    if (nMissed > 0)
        PlaySceneSound(kTargetMissedSound, 1.0f, 1.0f);
}
