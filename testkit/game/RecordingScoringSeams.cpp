/*
 * Keeps one heap record for each sprite it is asked to make and hands out the record's address as
 * an opaque sprite pointer, which later calls cast straight back to read or change that record.
 * Nothing looks the pointer up, so it must come from this object's CreateSprite or Stand, and it
 * is good only while the object lives.
 */
#include "testkit/game/RecordingScoringSeams.h"

namespace
{
// The fake's sprites are its own records seen through the game's opaque sprite type.
CTempSprite* AsSprite(CRecordingStuntSprites::TSprite* pRecord)
{
    return reinterpret_cast<CTempSprite*>(pRecord);
}
} // namespace

CTempSprite* CRecordingStuntSprites::CreateSprite(const TStuntSprite& sprite)
{
    auto pRecord = std::make_unique<TSprite>();
    pRecord->made = sprite;
    pRecord->vPos = sprite.vPos;
    pRecord->fFadeIn = sprite.fFadeIn;
    pRecord->dwFlags = sprite.dwSetFlags;
    m_Sprites.push_back(std::move(pRecord));
    return AsSprite(m_Sprites.back().get());
}

CTempSprite* CRecordingStuntSprites::Stand()
{
    return CreateSprite(TStuntSprite());
}

CRecordingStuntSprites::TSprite& CRecordingStuntSprites::Of(const CTempSprite* pSprite) const
{
    return *reinterpret_cast<TSprite*>(const_cast<CTempSprite*>(pSprite));
}

void CRecordingStuntSprites::Restyle(CTempSprite* pSprite, const TSpriteRestyle& restyle)
{
    TSprite& sprite = Of(pSprite);
    // A negative depth, fade-in or age leaves the old value; zero is applied.
    if (restyle.fDepth >= 0.0f)
        sprite.vPos.z = restyle.fDepth;
    if (restyle.fFadeIn >= 0.0f)
        sprite.fFadeIn = restyle.fFadeIn;
    // Clearing comes before setting, so a bit in both masks ends up set: flags 6, clear 2, set 3
    // give 7.
    sprite.dwFlags = (sprite.dwFlags & ~restyle.dwClearFlags) | restyle.dwSetFlags;
    if (restyle.fAge >= 0.0f)
        sprite.fAge = restyle.fAge;
}

D3DXVECTOR3 CRecordingStuntSprites::GetPosition(const CTempSprite* pSprite)
{
    return Of(pSprite).vPos;
}

void CRecordingStuntSprites::SetPosition(CTempSprite* pSprite, const D3DXVECTOR3& vPos)
{
    Of(pSprite).vPos = vPos;
}

void CRecordingStuntSprites::SetFollowedSprite(CTempSprite* pSprite, CTempSprite* pFollowed)
{
    Of(pSprite).pFollowed = pFollowed;
}

void CRecordingStuntSprites::SetAttachedObject(CTempSprite* pSprite, CTempSprite* pAttached)
{
    Of(pSprite).pAttached = pAttached;
}
