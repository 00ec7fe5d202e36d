#pragma once

#include "powder/Round/RoundTargetSprites.h"

#include <deque>
#include <string>
#include <vector>

// The round targets' pictures for tests: every stunt icon index has a still icon and, when listed in
// m_AnimatedIcons, an animation. Notes the sprites, videos and digits made and what is done to them,
// and every icon index asked for. Installs itself while it lives.
class CRecordingTargetSprites final : public IRoundTargetSprites
{
public:
    struct TVideo
    {
        // The icon index it was made from.
        int nIcon = 0;
        float fDuration = 1.0f;
        int nFrames = 60;
        bool bInstance = false;
    };
    struct TSprite
    {
        TTargetSprite made;
        TVideo* pVideo = nullptr;
        float fLife = 0.0f;
        bool bPaused = false;
        bool bPlaying = false;
        std::vector<float> videoTimes;
    };
    struct TDigits
    {
        std::string text;
        D3DXVECTOR3 vPos;
        float fSize = 0.0f;
        std::uint32_t dwColor = 0;
        CTempSprite* pOwner = nullptr;
        bool bReleased = false;
    };

    CRecordingTargetSprites();
    ~CRecordingTargetSprites() override;
    CRecordingTargetSprites(const CRecordingTargetSprites&) = delete;
    CRecordingTargetSprites& operator=(const CRecordingTargetSprites&) = delete;

    // A still icon is noted as a video record without frames.
    CTextureHandle* GetStuntIcon(int nIcon) override;
    CVideoWrapper* GetAnimatedStuntIcon(int nIcon) override;
    CVideoWrapper* CreateVideoInstance(CVideoWrapper* pVideo) override;
    float GetVideoDuration(CVideoWrapper* pVideo) override { return Of(pVideo).fDuration; }
    int GetVideoFrameCount(CVideoWrapper* pVideo) override { return Of(pVideo).nFrames; }
    CTempSprite* CreateSprite(const TTargetSprite& sprite) override;
    void SetSpriteLife(CTempSprite* pSprite, float fSeconds) override { Of(pSprite).fLife = fSeconds; }
    void PauseSpriteVideo(CTempSprite* pSprite) override;
    void PlaySpriteVideo(CTempSprite* pSprite) override;
    void SetSpriteVideoTime(CTempSprite* pSprite, float fSeconds) override;
    void SwitchSpriteVideo(CTempSprite* pSprite, CVideoWrapper* pVideo) override;
    void DrawDigits(const char* pszText, const D3DXVECTOR3& vPos, float fSize, std::uint32_t dwColor,
                    CTempSprite* pOwner) override;
    void ReleaseDigits(CTempSprite* pOwner) override;

    static TSprite& Of(CTempSprite* pSprite) { return *reinterpret_cast<TSprite*>(pSprite); }
    static TVideo& Of(CVideoWrapper* pVideo) { return *reinterpret_cast<TVideo*>(pVideo); }
    // The texts of the digits still attached to the sprite.
    std::vector<std::string> DigitsOf(CTempSprite* pSprite) const;

    // Icon indices that have an animation (the result effects 14 and 15 among them by default).
    std::vector<int> m_AnimatedIcons = {14, 15};
    float m_fVideoDuration = 1.0f;
    int m_nVideoFrames = 60;
    // Every icon index asked for, still or animated.
    std::vector<int> m_AskedIcons;
    // Deques keep the records where they are while more are added.
    std::deque<TSprite> m_Sprites;
    std::deque<TVideo> m_Videos;
    std::deque<TDigits> m_Digits;

private:
    bool IsAnimated(int nIcon) const;
    IRoundTargetSprites* m_pPrevious = nullptr;
};
