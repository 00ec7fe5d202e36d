/*
 * Turns stunt sprite descriptions into temporary sprites of the current scene's list and changes
 * them afterwards. In a description or a restyle a negative number means "leave this setting
 * alone", so 0 is a real value. Depth changes go through the list when there is one, while the
 * other settings are written straight to the sprite.
 */
#include "powder/Overlays/GameStuntSprites.h"

#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "powder/App/GameManager.h"
#include "powder/App/SharedTextureSlots.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"

namespace
{
CTempSprite* MakeSprite(const TStuntSprite& sprite)
{
    switch (sprite.nSource)
    {
    case STUNT_SPRITE_CLIP:
        if (!sprite.pPlayer)
            return nullptr;
        // Without a clip the sprite shows whatever the player already holds.
        if (sprite.pClip)
            sprite.pPlayer->CreateInstance(sprite.pClip, 0);
        return new CTempSprite(sprite.pPlayer, sprite.vPos, sprite.fLife, sprite.fSize, sprite.fFade, 0.0f);
    case STUNT_SPRITE_HIGHLIGHT:
    {
        // A highlight takes the manager's shared texture and ignores sprite.pTexture.
        CTextureHandle* pGlow =
            gGlobalGameManager ? gGlobalGameManager->m_apSharedTextures[kSharedTargetGlowTexture] : nullptr;
        return new CTempSprite(pGlow, sprite.vPos, sprite.fLife, sprite.fSize, sprite.fFade, 0.0f);
    }
    default:
        return new CTempSprite(sprite.pTexture, sprite.vPos, sprite.fLife, sprite.fSize, sprite.fFade, 0.0f);
    }
}
} // namespace

CTempSprite* CGameStuntSprites::CreateSprite(const TStuntSprite& sprite)
{
    // The list owns every sprite: without one none is made.
    if (!CurrentSpriteList())
        return nullptr;
    // Made only after the list check, because making a clip sprite also switches the shared
    // player, which should not happen for a sprite that cannot be shown.
    CTempSprite* pSprite = MakeSprite(sprite);
    if (!pSprite)
        return nullptr;
    pSprite->m_nUserValue = sprite.nValue;
    // Replaces the fade time given to the constructor, so a sprite can be built with one value and
    // go on with another.
    if (sprite.fFadeTimeAfter >= 0.0f)
        pSprite->m_fFadeTime = sprite.fFadeTimeAfter;
    if (sprite.fFadeIn >= 0.0f)
        pSprite->m_fFadeIn = sprite.fFadeIn;
    if (sprite.nKind >= 0)
        pSprite->SetKind(sprite.nKind);
    if (sprite.nTextFlagWord >= 0)
        pSprite->m_bVideoSynced = sprite.nTextFlagWord;
    // Adds to the flags the new sprite already has; none is cleared here.
    pSprite->m_dwFlags |= sprite.dwSetFlags;
    if (sprite.bRotationAxis)
        pSprite->SetRotationAxis(sprite.vRotationAxis);
    return pSprite;
}

void CGameStuntSprites::Restyle(CTempSprite* pSprite, const TSpriteRestyle& restyle)
{
    if (!pSprite)
        return;
    if (restyle.fDepth >= 0.0f)
    {
        if (CTempSpriteList* pList = CurrentSpriteList())
            pList->ChangeDepth(pSprite, restyle.fDepth);
        else
            pSprite->m_vPosition.z = restyle.fDepth;
    }
    if (restyle.fFadeIn >= 0.0f)
        pSprite->m_fFadeIn = restyle.fFadeIn;
    // Clears before it sets, so a bit in both masks ends up set: flags 6 with clear 2 and set 3
    // become 4, then 7.
    pSprite->m_dwFlags = (pSprite->m_dwFlags & ~restyle.dwClearFlags) | restyle.dwSetFlags;
    if (restyle.fAge >= 0.0f)
        pSprite->m_fAge = restyle.fAge;
}

D3DXVECTOR3 CGameStuntSprites::GetPosition(const CTempSprite* pSprite)
{
    // A null sprite reads as the origin, which a caller cannot tell from a sprite really placed
    // there.
    return pSprite ? pSprite->m_vPosition : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void CGameStuntSprites::SetPosition(CTempSprite* pSprite, const D3DXVECTOR3& vPos)
{
    if (!pSprite)
        return;
    pSprite->m_vPosition.x = vPos.x;
    pSprite->m_vPosition.y = vPos.y;
    // Movement within the same depth stops here and spares the list a depth change.
    if (vPos.z == pSprite->m_vPosition.z)
        return;
    if (CTempSpriteList* pList = CurrentSpriteList())
        pList->ChangeDepth(pSprite, vPos.z);
    else
        pSprite->m_vPosition.z = vPos.z;
}

void CGameStuntSprites::SetFollowedSprite(CTempSprite* pSprite, CTempSprite* pFollowed)
{
    // Only pSprite is checked; a null pFollowed is passed on as given.
    if (pSprite)
        pSprite->SetFollowedSprite(pFollowed);
}

void CGameStuntSprites::SetAttachedObject(CTempSprite* pSprite, CTempSprite* pAttached)
{
    if (pSprite)
        pSprite->SetAttachedObject(pAttached);
}

CTempSprite* CGameStuntSprites::GetAttachedObject(const CTempSprite* pSprite)
{
    return pSprite ? pSprite->GetAttachedObject() : nullptr;
}
