/*
 * Lets a player controller read, move and end a popup sprite through plain placement values.
 * Ending a popup shortens its life instead of deleting it, so the sprite's owner still removes it.
 */
#include "powder/Overlays/GameControllerBillboard.h"

#include "coreengine/Graphics/Render/GraphicsLayer.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "powder/Overlays/BillboardManager.h"
#include "powder/Overlays/TempSprite.h"

#include <algorithm>

void CGameControllerBillboard::EndPopup(CTempSprite* pSprite)
{
    // Life is only cut, never extended: with a fade time of 0.5, a life of 5 becomes 0.5 and a
    // life of 0.2 stays.
    if (pSprite)
        pSprite->m_fLife = std::min(pSprite->m_fLife, pSprite->m_fFadeTime);
    if (CBillboardManager* pManager = GetBillboardManagerIfExists())
        pManager->ClearPending();
}

TBillboardPlacement CGameControllerBillboard::GetPlacement(const CTempSprite* pSprite)
{
    TBillboardPlacement placement;
    if (!pSprite)
        return placement;
    placement.vPos = pSprite->m_vPosition;
    placement.fAlpha = static_cast<float>(pSprite->m_Colour.m_dwColor >> 24);
    if (const CTextObject* pText = pSprite->m_pTextObject)
    {
        const RECT& rect = pText->GetTextRect();
        placement.fWidth = static_cast<float>(rect.right - rect.left);
        placement.fHeight = static_cast<float>(rect.bottom - rect.top);
        placement.fScale = pText->m_fScale;
    }
    return placement;
}

void CGameControllerBillboard::SetPlacement(CTempSprite* pSprite, const D3DXVECTOR3& vPos, float fAlpha)
{
    if (!pSprite)
        return;
    // vPos.z is ignored, so the sprite keeps its depth.
    pSprite->m_vPosition.x = vPos.x;
    pSprite->m_vPosition.y = vPos.y;
    // Clamped before the cast, since a negative float has no defined unsigned value and 256
    // shifted by 24 would wrap to alpha 0.
    const auto dwAlpha = static_cast<std::uint32_t>(std::clamp(fAlpha, 0.0f, 255.0f));
    pSprite->m_Colour.m_dwColor = (pSprite->m_Colour.m_dwColor & 0x00FFFFFFu) | (dwAlpha << 24);
}
