/*
 * Carries text objects between level units and the screen. PlaceInLevel and DrawInLevel lend an
 * object its screen scale and stretch just long enough to position or draw it, then put the level
 * values back, which is what LevelSize measures with. The editor label is projected to a screen
 * point and printed through the game manager's text printer.
 */
#include "powder/Overlays/Tutorials/TutorialDraw.h"

#include "coreengine/Graphics/Text/TextObject.h"
#include "coreengine/Graphics/Text/TextPrinter.h"
#include "powder/App/GameManager.h"
#include "powder/Overlays/TempSpriteList.h"
#include "powder/Scene/GameScene.h"
#include "powder/Scene/LevelEditorHook.h"

CTextObject* MakeLevelPicture(CTextureHandle* pTexture)
{
    auto* pObject = new CTextObject();
    if (!pObject)
        return nullptr;
    pObject->SetImage(pTexture);
    const CGameScene* pScene = gGlobalPointerToScene;
    // Without a scene or main layer the object is still returned, only not placed on a layer.
    if (CGraphicsLayer* pMain = pScene ? pScene->GetMainLayer() : nullptr)
        pObject->PlaceOnLayer(pMain, D3DXVECTOR2(0.0f, 0.0f));
    pObject->SetFlags(kTutorialTextFlags);
    return pObject;
}

void PlaceInLevel(CTextObject& object, const D3DXVECTOR3& vPosition, float fScale,
                  const D3DXVECTOR2* pDirection)
{
    const TScreenPlacement placement = PlaceOnScreen(vPosition, fScale);
    // The stretch is saved because the screen factor multiplies it: an object at 2 with a factor
    // of 0.5 is placed at 1 and returns to 2. Left in place, the factor would compound with each
    // call.
    const float fStretch = object.m_fStretchX;
    object.m_fScale = placement.fScale;
    object.m_fStretchX = fStretch * placement.fStretchX;
    const D3DXVECTOR3 vDirection =
        pDirection ? D3DXVECTOR3(pDirection->x, pDirection->y, 0.0f) : object.m_vDirection;
    object.SetPosition(placement.vPosition, &vDirection);
    // The object keeps its level scale and stretch between placements.
    object.m_fScale = fScale;
    object.m_fStretchX = fStretch;
}

void DrawInLevel(CTextObject& object, const D3DXVECTOR3& vPosition, float fScale,
                 const D3DXVECTOR2* pDirection)
{
    const TScreenPlacement placement = PlaceOnScreen(vPosition, fScale);
    const float fStretch = object.m_fStretchX;
    object.m_fScale = placement.fScale;
    object.m_fStretchX = fStretch * placement.fStretchX;
    const D3DXVECTOR3 vDirection =
        pDirection ? D3DXVECTOR3(pDirection->x, pDirection->y, 0.0f) : object.m_vDirection;
    object.SetPosition(placement.vPosition, &vDirection);
    // Has to come before the two lines below, while the object still holds its screen scale.
    object.Draw();
    object.m_fScale = fScale;
    object.m_fStretchX = fStretch;
}

D3DXVECTOR2 LevelSize(const CTextObject& object)
{
    const RECT& rect = object.GetTextRect();
    const float fWidth = static_cast<float>(rect.right - rect.left);
    const float fHeight = static_cast<float>(rect.bottom - rect.top);
    // The stretch widens only x. A 100 by 20 rectangle at scale 0.25 and stretch 2 measures 100 by
    // 10.
    return D3DXVECTOR2(2.0f * object.m_fScale * object.m_fStretchX * fWidth,
                       2.0f * object.m_fScale * fHeight);
}

void PrintEditorLabel(const D3DXVECTOR2& vLevel, const char* pszText, D3DCOLOR dwColor)
{
    CGameManager* pManager = gGlobalGameManager;
    if (!pManager || !pszText)
        return;
    float afScreen[2] = {};
    WorldToScreen(afScreen, vLevel.x, vLevel.y);
    CTextPrinter* pPrinter = pManager->BeginTextPrinter();
    if (!pPrinter)
        return;
    // Whole pixels, so that both copies stay exactly one pixel apart: 120.8 puts the black one at
    // 119 and the coloured one at 120.
    const int x = static_cast<int>(afScreen[0]);
    const int y = static_cast<int>(afScreen[1]);
    pPrinter->m_nX = x - 1;
    pPrinter->m_nY = y - 1;
    pPrinter->m_dwColor = 0xFF000000u;
    // Printed through "%s" so that a percent sign in the label is not taken as a format.
    pPrinter->Printf("%s", pszText);
    pPrinter->m_nX = x;
    pPrinter->m_nY = y;
    pPrinter->m_dwColor = dwColor;
    pPrinter->Printf("%s", pszText);
    pManager->EndTextPrinter(pPrinter);
}

bool IsTargetEditorOn()
{
    const CGameScene* pScene = gGlobalPointerToScene;
    return pScene && pScene->m_bEditMode && pScene->m_pEditorHook &&
           pScene->m_pEditorHook->IsTargetEditorOn();
}
