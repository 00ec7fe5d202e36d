#pragma once

#include "powder/Round/RoundTargetSprites.h"

// The round targets' pictures in the game: the game manager's stunt icons and their animations, the
// scene's temporary sprites, and the digit font writing onto them.
class CGameTargetSprites final : public IRoundTargetSprites
{
public:
    CTextureHandle* GetStuntIcon(int nIcon) override;
    CVideoWrapper* GetAnimatedStuntIcon(int nIcon) override;
    CVideoWrapper* CreateVideoInstance(CVideoWrapper* pVideo) override;
    float GetVideoDuration(CVideoWrapper* pVideo) override;
    int GetVideoFrameCount(CVideoWrapper* pVideo) override;

    CTempSprite* CreateSprite(const TTargetSprite& sprite) override;
    void SetSpriteLife(CTempSprite* pSprite, float fSeconds) override;
    void PauseSpriteVideo(CTempSprite* pSprite) override;
    void PlaySpriteVideo(CTempSprite* pSprite) override;
    void SetSpriteVideoTime(CTempSprite* pSprite, float fSeconds) override;
    void SwitchSpriteVideo(CTempSprite* pSprite, CVideoWrapper* pVideo) override;

    void DrawDigits(const char* pszText, const D3DXVECTOR3& vPos, float fSize, std::uint32_t dwColor,
                    CTempSprite* pOwner) override;
    void ReleaseDigits(CTempSprite* pOwner) override;
};
