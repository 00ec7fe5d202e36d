/*
 * Serves round targets with icons and digits from the global game manager and with temporary
 * sprites for the scene. The class keeps no state of its own: each call works on the pointers it
 * is given, and a missing manager, sprite or video leads to null, zero or no action. A video
 * handed to CreateSprite or SwitchSpriteVideo changes hands with the call, so the caller must not
 * delete it afterwards. Digits drawn onto a sprite are tied to it until ReleaseDigits is called.
 */
#include "powder/Overlays/GameTargetSprites.h"

#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "powder/App/GameManager.h"
#include "powder/DigitFont.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"

namespace
{
// The digits centred on their point.
constexpr int kDigitsCentred = 1;
} // namespace

CTextureHandle* CGameTargetSprites::GetStuntIcon(int nIcon)
{
    return gGlobalGameManager ? gGlobalGameManager->GetStuntIcon(nIcon) : nullptr;
}

CVideoWrapper* CGameTargetSprites::GetAnimatedStuntIcon(int nIcon)
{
    if (!gGlobalGameManager)
        return nullptr;
    const DynArray<CVideoWrapper*>& videos = gGlobalGameManager->m_aFloatingStuntVideos;
    // An index outside the array, negative ones included, gives null instead of an out-of-range
    // read.
    return nIcon >= 0 && nIcon < videos.GetSize() ? videos[nIcon] : nullptr;
}

CVideoWrapper* CGameTargetSprites::CreateVideoInstance(CVideoWrapper* pVideo)
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return pVideo ? ::CreateVideoInstance(pVideo) : nullptr;
}

float CGameTargetSprites::GetVideoDuration(CVideoWrapper* pVideo)
{
    return pVideo ? pVideo->GetDuration() : 0.0f;
}

int CGameTargetSprites::GetVideoFrameCount(CVideoWrapper* pVideo)
{
    return pVideo ? static_cast<int>(pVideo->GetFrameCount()) : 0;
}

CTempSprite* CGameTargetSprites::CreateSprite(const TTargetSprite& sprite)
{
    // The record hands over its video, so when there is no sprite list the video is deleted here;
    // the caller has already given it up.
    if (!CurrentSpriteList())
    {
        delete sprite.pVideo;
        return nullptr;
    }
    CTempSprite* pSprite = nullptr;
    if (sprite.pVideo)
    {
        pSprite =
            new CTempSprite(sprite.pVideo, sprite.vPos, sprite.fLife, sprite.fSize, sprite.fFadeTime, 0.0f);
        // From here on the sprite is responsible for the video. The texture branch sets no such
        // ownership.
        pSprite->SetOwnsVideo();
    }
    else
    {
        pSprite =
            new CTempSprite(sprite.pTexture, sprite.vPos, sprite.fLife, sprite.fSize, sprite.fFadeTime, 0.0f);
    }
    pSprite->m_fRise = sprite.fRise;
    pSprite->m_nUserValue = sprite.nUserValue;
    pSprite->SetKind(sprite.nKind);
    return pSprite;
}

void CGameTargetSprites::SetSpriteLife(CTempSprite* pSprite, float fSeconds)
{
    if (pSprite)
        pSprite->m_fLife = fSeconds;
}

void CGameTargetSprites::PauseSpriteVideo(CTempSprite* pSprite)
{
    if (CVideoWrapper* pVideo = pSprite ? pSprite->GetVideo() : nullptr)
        pVideo->Pause();
}

void CGameTargetSprites::PlaySpriteVideo(CTempSprite* pSprite)
{
    if (CVideoWrapper* pVideo = pSprite ? pSprite->GetVideo() : nullptr)
        pVideo->Play();
}

void CGameTargetSprites::SetSpriteVideoTime(CTempSprite* pSprite, float fSeconds)
{
    if (CVideoWrapper* pVideo = pSprite ? pSprite->GetVideo() : nullptr)
    {
        pVideo->SetTime(fSeconds);
        pVideo->Update(1);
    }
}

void CGameTargetSprites::SwitchSpriteVideo(CTempSprite* pSprite, CVideoWrapper* pVideo)
{
    if (!pSprite)
    {
        // The video is freed even when there is no sprite to take it, which keeps the handover
        // rule the same on both paths.
        delete pVideo;
        return;
    }
    pSprite->ReplaceOwnedVideo(pVideo);
}

void CGameTargetSprites::DrawDigits(const char* pszText, const D3DXVECTOR3& vPos, float fSize,
                                    std::uint32_t dwColor, CTempSprite* pOwner)
{
    DigitFont* pFont = gGlobalGameManager ? gGlobalGameManager->m_pDigitFont : nullptr;
    if (!pFont || !pOwner)
        return;
    // Records that this sprite carries digits; ReleaseDigits acts only on sprites with this mark.
    pOwner->m_bGlyphOwner = 1;
    pFont->DrawToSprite(String(pszText), D3DXVECTOR2(vPos.x, vPos.y), vPos.z, pOwner, fSize, kDigitsCentred,
                        dwColor);
}

void CGameTargetSprites::ReleaseDigits(CTempSprite* pOwner)
{
    if (pOwner && pOwner->m_bGlyphOwner)
    {
        // Clearing the mark after the release makes a second call for the same sprite do nothing.
        ReleaseParticleTimedOwner(pOwner);
        pOwner->m_bGlyphOwner = 0;
    }
}
