#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <cfloat>
#include <cstdint>

class CTempSprite;
class CTextureHandle;
class CVideoWrapper;

// How a round target's icon or result effect is made as a transient sprite of the scene. Exactly one
// of the video and the texture is set; the sprite takes ownership of the video.
struct TTargetSprite
{
    D3DXVECTOR3 vPos;
    float fLife = FLT_MAX;
    float fSize = 1.0f;
    float fFadeTime = 0.0f;
    int nKind = 0;
    // The object the sprite follows; -1 none.
    int nFollow = -1;
    float fRise = 0.0f;
    int nUserValue = 0;
    CVideoWrapper* pVideo = nullptr;
    CTextureHandle* pTexture = nullptr;
};

// The pictures of the round targets: the game manager's stunt icons (stills and animations), the
// scene's transient sprites and the digit font that writes onto them. Built with the HUD and the
// video playback; the front end installs it. While none is installed (tests, tools, headless runs)
// targets keep their counts and completion but show nothing.
class IRoundTargetSprites
{
public:
    virtual ~IRoundTargetSprites() = default;

    // The still floating icon of the HUD icon index; null when there is none.
    virtual CTextureHandle* GetStuntIcon(int nIcon) = 0;
    // The animated icon of the HUD icon index; null when there is none.
    virtual CVideoWrapper* GetAnimatedStuntIcon(int nIcon) = 0;
    // A new playable copy of a video, owned by the caller until a sprite takes it; null on failure.
    virtual CVideoWrapper* CreateVideoInstance(CVideoWrapper* pVideo) = 0;
    virtual float GetVideoDuration(CVideoWrapper* pVideo) = 0;
    virtual int GetVideoFrameCount(CVideoWrapper* pVideo) = 0;

    // A sprite in the scene's sprite list (which owns it); null when none could be made.
    virtual CTempSprite* CreateSprite(const TTargetSprite& sprite) = 0;
    virtual void SetSpriteLife(CTempSprite* pSprite, float fSeconds) = 0;
    virtual void PauseSpriteVideo(CTempSprite* pSprite) = 0;
    virtual void PlaySpriteVideo(CTempSprite* pSprite) = 0;
    // Sets the sprite's video to the time and lets it update.
    virtual void SetSpriteVideoTime(CTempSprite* pSprite, float fSeconds) = 0;
    // The sprite drops its video and takes ownership of the new one.
    virtual void SwitchSpriteVideo(CTempSprite* pSprite, CVideoWrapper* pVideo) = 0;

    // Writes the text with the digit font, attached to the sprite.
    virtual void DrawDigits(const char* pszText, const D3DXVECTOR3& vPos, float fSize, std::uint32_t dwColor,
                            CTempSprite* pOwner) = 0;
    // The digits attached to the sprite lose their owner and fade out.
    virtual void ReleaseDigits(CTempSprite* pOwner) = 0;
};

// Installs the pictures (null removes them); returns the previous ones.
IRoundTargetSprites* SetRoundTargetSprites(IRoundTargetSprites* pSprites);
// The installed pictures; null when none.
IRoundTargetSprites* GetRoundTargetSprites();
