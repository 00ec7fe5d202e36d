// The three passes that draw the temporary sprites: the main pass (with the by-kind pass on top), the
// glow pass and the overlay pass.
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Video/VideoWrapper.h"
#include "platform/d3dx9/D3DXVectorFunctions.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/Overlays/TempSprite.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameScene.h"

#include <algorithm>
#include <cmath>

namespace
{

// A pass factor below this asks for a black drawing instead of a fade. The margin under zero keeps
// a factor of exactly 0, or one a rounding error below it, an ordinary fade to nothing.
constexpr float kBlackBelow = -1e-6f;
constexpr float kGlowVisible = 1e-6f;
// A flying icon stays opaque until the last fifth of its flight.
constexpr float kFlightFadeShare = 0.2f;
// A point this close to the eye's plane (or behind it) is not drawn through the camera.
constexpr float kNearW = 1e-6f;

// 0 .. 1 of a part over a whole; a zero whole means no fade.
float Share(float fPart, float fWhole)
{
    return fWhole > 0.0f ? std::clamp(fPart / fWhole, 0.0f, 1.0f) : 1.0f;
}

float FadeInShare(const CTempSprite& sprite)
{
    return Share(sprite.m_fAge, sprite.m_fFadeIn);
}

// Stays at 1 until the remaining life drops under the fade time, then falls with it: with a fade
// time of 0.5, a life of 2 gives 1 and a life of 0.25 gives 0.5.
float LifeShare(const CTempSprite& sprite)
{
    return Share(sprite.m_fLife, sprite.m_fFadeTime);
}

// A flying icon's fade time is also the length of its flight, so a plain fade would leave it faint
// on the way. With a flight of 0.5 only the last 0.1 fades: a life of 0.05 gives 0.5.
float FlightAwareLifeShare(const CTempSprite& sprite)
{
    if (sprite.m_dwFlags & kSpriteFliesToHUD)
        return Share(sprite.m_fLife, kFlightFadeShare * sprite.m_fFadeTime);
    return LifeShare(sprite);
}

bool IsHiddenControl(const CTempSprite& sprite)
{
    return sprite.m_nKind == kSpriteKindControls && AreClipButtonsHidden();
}

float AlphaOf(const CTempSprite& sprite, float fFade)
{
    return fFade * static_cast<float>(sprite.m_Colour.m_dwColor >> 24);
}

void SetDepthTest(bool bOn)
{
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (CWGraphicsDevice* device = graphics ? graphics->GetDeviceWrapper() : nullptr)
        device->SetRenderState(D3DRS_ZENABLE, bOn ? TRUE : FALSE);
}
} // namespace

TScreenPlacement PlaceOnScreen(const CTempSprite& sprite)
{
    return PlaceOnScreen(sprite.m_vPosition, sprite.m_fShownScale);
}

// Projects the point and its neighbours one level unit to the right and one up, and takes the
// distances between them on screen as the size of a level unit there. Without a scene, or when one
// of the three points fails the eye-plane test, the level position and scale come back unchanged.
TScreenPlacement PlaceOnScreen(const D3DXVECTOR3& vLevelPosition, float fLevelScale)
{
    TScreenPlacement placement;
    placement.vPosition = vLevelPosition;
    placement.fScale = fLevelScale;
    const CGameScene* pScene = gGlobalPointerToScene;
    if (!pScene)
        return placement;
    // The sprite lies on the level's plane; its depth only orders the list.
    const D3DXMATRIX& m = pScene->m_matViewProj;
    auto project = [&m](float x, float y, D3DXVECTOR4& out)
    {
        const D3DXVECTOR4 v(x, y, 0.0f, 1.0f);
        D3DXVec4Transform(&out, &v, &m);
        return out.w > kNearW;
    };
    D3DXVECTOR4 centre, right, up;
    const float x = vLevelPosition.x;
    const float y = vLevelPosition.y;
    if (!project(x, y, centre) || !project(x + 1.0f, y, right) || !project(x, y + 1.0f, up))
        return placement;
    const float fPerUnitX = std::fabs(right.x / right.w - centre.x / centre.w);
    const float fPerUnitY = std::fabs(up.y / up.w - centre.y / centre.w);
    // On the near plane: a sprite is drawn over the level, never hidden in it.
    placement.vPosition = D3DXVECTOR3(centre.x / centre.w, centre.y / centre.w, 0.0f);
    // The scale follows the vertical size and the stretch corrects the width: 0.01 per unit up and
    // 0.005 across turn a level scale of 2 into a scale of 0.02 and a stretch of 0.5.
    placement.fScale = fLevelScale * fPerUnitY;
    placement.fStretchX = fPerUnitY > 0.0f ? fPerUnitX / fPerUnitY : 1.0f;
    return placement;
}

bool AreClipButtonsHidden()
{
    const CGameManager* pManager = gGlobalGameManager;
    return pManager && pManager->m_pGameMenu && pManager->m_pGameMenu->AreClipButtonsHidden();
}

float CTempSpriteList::MainPassAlpha(const CTempSprite& sprite, float fFactor)
{
    return AlphaOf(sprite, FadeInShare(sprite) * FlightAwareLifeShare(sprite) * fFactor);
}

// Used by the glow and overlay passes. A flying icon gets no late fade here, so its glow weakens
// over the whole flight while the main pass keeps the icon opaque.
float CTempSpriteList::PlainAlpha(const CTempSprite& sprite, float fFactor)
{
    return AlphaOf(sprite, FadeInShare(sprite) * LifeShare(sprite) * fFactor);
}

void CTempSpriteList::SelectTechnique(CTempSprite* pSprite)
{
    CTextObject* pText = pSprite ? pSprite->m_pTextObject : nullptr;
    CBaseEffect* pEffect = pText ? pText->GetEffect() : nullptr;
    if (!pEffect)
        return;
    const char* pszTechnique = "DefaultTechnique";
    if (CVideoWrapper* pVideo = pSprite->GetVideo())
    {
        const bool bAlpha = pVideo->HasAlpha() != 0;
        if (pVideo->GetTypeCode() == 0)
            pszTechnique = bAlpha ? "BinkAlphaTechnique" : "BinkTechnique";
        else
            pszTechnique = bAlpha ? "ZVDAlphaTechnique" : "ZVDTechnique";
    }
    // An effect without the technique keeps the one the content chose.
    if (D3DXHANDLE hTechnique = pEffect->GetTechniqueByName(pszTechnique))
        pText->SetOwnTechnique(hTechnique);
}

void CTempSpriteList::Draw(CTempSprite& sprite, float fAlpha)
{
    CTextObject* pText = sprite.m_pTextObject;
    if (!pText)
        return;
    // Clamped before the conversion: a negative float has no defined unsigned value, and one above
    // 255 would lose its top bits in the shift.
    const std::uint32_t dwAlpha = static_cast<std::uint32_t>(std::clamp(fAlpha, 0.0f, 255.0f));
    pText->SetColor((sprite.m_Colour.m_dwColor & 0x00FFFFFFu) | (dwAlpha << 24));
    const TScreenPlacement placement = PlaceOnScreen(sprite);
    pText->m_fScale = placement.fScale;
    pText->m_fStretchX = placement.fStretchX;
    pText->SetPosition(placement.vPosition, nullptr);
    SelectTechnique(&sprite);
    pText->Draw();
    // The text object keeps the sprite's own scale between draws.
    pText->m_fScale = sprite.m_fShownScale;
    pText->m_fStretchX = 1.0f;
}

void CTempSpriteList::RenderOne(CTempSprite* pSprite, float fFactor)
{
    if (!pSprite || pSprite->m_fLife < 0.0f || IsHiddenControl(*pSprite))
        return;
    const TColorARGB colour = pSprite->m_Colour;
    // The negative factor is only a signal, so it becomes 1 and the black shape keeps the sprite's
    // own alpha and fades: 0x80FF4020 is drawn from 0x80000000.
    if (fFactor < kBlackBelow)
    {
        fFactor = 1.0f;
        pSprite->m_Colour.m_dwColor &= 0xFF000000u;
    }
    Draw(*pSprite, MainPassAlpha(*pSprite, fFactor));
    // The black is this draw's only: the sprite keeps its colour for the passes after.
    pSprite->m_Colour = colour;
}

void CTempSpriteList::RenderAll(float fFactor)
{
    for (int i = 0; i < m_Sprites.GetSize(); ++i)
    {
        CTempSprite* pSprite = m_Sprites[i];
        // Sprites with a negative depth are left to RenderOverlay and the by-kind ones to
        // RenderKind; without these tests the main pass would draw them as well.
        if (pSprite->m_vPosition.z >= 0.0f && pSprite->m_fLife >= 0.0f &&
            !(pSprite->m_dwFlags & kSpriteByKindOnly))
            RenderOne(pSprite, fFactor);
    }
}

void CTempSpriteList::RenderKind(int nKind, float fFactor)
{
    bool bDepthOff = false;
    for (int i = 0; i < m_Sprites.GetSize(); ++i)
    {
        CTempSprite* pSprite = m_Sprites[i];
        if (pSprite->m_nKind != nKind || pSprite->m_vPosition.z < 0.0f || pSprite->m_fLife < 0.0f)
            continue;
        // Depth testing goes off at the first sprite of the kind that asks for it and stays off
        // for those after it, so list order decides which are still tested.
        if (!bDepthOff && (pSprite->m_dwFlags & kSpriteNoDepthTest))
        {
            SetDepthTest(false);
            bDepthOff = true;
        }
        RenderOne(pSprite, fFactor);
    }
}

void CTempSpriteList::Render()
{
    for (int i = 0; i < m_Sprites.GetSize(); ++i)
    {
        CTempSprite& sprite = *m_Sprites[i];
        // The glow serves as the fade factor, so a sprite whose glow has run out would add nothing
        // and is skipped.
        if (sprite.m_fGlow < kGlowVisible || sprite.m_fLife < 0.0f || IsHiddenControl(sprite))
            continue;
        Draw(sprite, PlainAlpha(sprite, sprite.m_fGlow));
    }
}

void CTempSpriteList::RenderOverlay(float fFactor)
{
    for (int i = 0; i < m_Sprites.GetSize(); ++i)
    {
        CTempSprite& sprite = *m_Sprites[i];
        if (sprite.m_vPosition.z < 0.0f && sprite.m_fLife >= 0.0f)
            Draw(sprite, PlainAlpha(sprite, fFactor));
    }
}
