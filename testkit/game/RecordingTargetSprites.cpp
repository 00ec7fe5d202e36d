/*
 * Hands out addresses of its own video and sprite records as the game's opaque texture, video and
 * sprite pointers, and casts them back when they return. Icons lead to video records, sprites
 * point at those videos, and digits are tied to a sprite by its pointer. Records are not removed
 * by these calls: pausing, playing and releasing only change flags, so a test can inspect
 * everything that was made.
 */
#include "testkit/game/RecordingTargetSprites.h"

#include <algorithm>

CRecordingTargetSprites::CRecordingTargetSprites() : m_pPrevious(SetRoundTargetSprites(this)) {}

CRecordingTargetSprites::~CRecordingTargetSprites()
{
    SetRoundTargetSprites(m_pPrevious);
}

bool CRecordingTargetSprites::IsAnimated(int nIcon) const
{
    return std::find(m_AnimatedIcons.begin(), m_AnimatedIcons.end(), nIcon) != m_AnimatedIcons.end();
}

CTextureHandle* CRecordingTargetSprites::GetStuntIcon(int nIcon)
{
    // Each request adds a new record, so asking twice for one icon gives two different handles.
    m_AskedIcons.push_back(nIcon);
    TVideo& still = m_Videos.emplace_back();
    still.nIcon = nIcon;
    still.nFrames = 0;
    return reinterpret_cast<CTextureHandle*>(&still);
}

CVideoWrapper* CRecordingTargetSprites::GetAnimatedStuntIcon(int nIcon)
{
    // Noted before the check, so a request for an icon without an animation is on record although
    // it returns null.
    m_AskedIcons.push_back(nIcon);
    if (!IsAnimated(nIcon))
        return nullptr;
    TVideo& video = m_Videos.emplace_back();
    video.nIcon = nIcon;
    video.fDuration = m_fVideoDuration;
    video.nFrames = m_nVideoFrames;
    return reinterpret_cast<CVideoWrapper*>(&video);
}

CVideoWrapper* CRecordingTargetSprites::CreateVideoInstance(CVideoWrapper* pVideo)
{
    // The instance starts as a copy of the source record, duration and frame count included;
    // growing a deque at its end leaves the source reference valid during the copy.
    TVideo& instance = m_Videos.emplace_back(Of(pVideo));
    instance.bInstance = true;
    return reinterpret_cast<CVideoWrapper*>(&instance);
}

CTempSprite* CRecordingTargetSprites::CreateSprite(const TTargetSprite& sprite)
{
    TSprite& made = m_Sprites.emplace_back();
    made.made = sprite;
    made.fLife = sprite.fLife;
    // A sprite may be made without a video; the null must be caught here because Of dereferences
    // its argument.
    made.pVideo = sprite.pVideo ? &Of(sprite.pVideo) : nullptr;
    return reinterpret_cast<CTempSprite*>(&made);
}

void CRecordingTargetSprites::PauseSpriteVideo(CTempSprite* pSprite)
{
    Of(pSprite).bPaused = true;
    Of(pSprite).bPlaying = false;
}

void CRecordingTargetSprites::PlaySpriteVideo(CTempSprite* pSprite)
{
    Of(pSprite).bPaused = false;
    Of(pSprite).bPlaying = true;
}

void CRecordingTargetSprites::SetSpriteVideoTime(CTempSprite* pSprite, float fSeconds)
{
    // Every seek is appended, so the list shows their order and not just the latest time.
    Of(pSprite).videoTimes.push_back(fSeconds);
}

void CRecordingTargetSprites::SwitchSpriteVideo(CTempSprite* pSprite, CVideoWrapper* pVideo)
{
    Of(pSprite).pVideo = &Of(pVideo);
}

void CRecordingTargetSprites::DrawDigits(const char* pszText, const D3DXVECTOR3& vPos, float fSize,
                                         std::uint32_t dwColor, CTempSprite* pOwner)
{
    m_Digits.push_back({pszText, vPos, fSize, dwColor, pOwner, false});
}

void CRecordingTargetSprites::ReleaseDigits(CTempSprite* pOwner)
{
    // Marks all digits drawn so far for this owner; digits drawn for it afterwards start out
    // attached again.
    for (TDigits& digits : m_Digits)
        if (digits.pOwner == pOwner)
            digits.bReleased = true;
}

std::vector<std::string> CRecordingTargetSprites::DigitsOf(CTempSprite* pSprite) const
{
    std::vector<std::string> texts;
    for (const TDigits& digits : m_Digits)
        if (digits.pOwner == pSprite && !digits.bReleased)
            texts.push_back(digits.text);
    return texts;
}
