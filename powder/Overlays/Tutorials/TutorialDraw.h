#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx9/D3DXVector.h"

class CTextObject;
class CTextureHandle;

// Drawing helpers the tutorial elements share: their text objects lie on the level's plane and are
// seen through the scene's camera, like the temporary sprites.

// A picture text object on the scene's main layer with the tutorials' flags; null when the text-object
// pool is full.
CTextObject* MakeLevelPicture(CTextureHandle* pTexture);
// Puts the object at the level position (z orders only) with a scale in level units per texel, turned
// along the direction when one is given, without drawing it.
void PlaceInLevel(CTextObject& object, const D3DXVECTOR3& vPosition, float fScale,
                  const D3DXVECTOR2* pDirection);
// The same, then draws it.
void DrawInLevel(CTextObject& object, const D3DXVECTOR3& vPosition, float fScale,
                 const D3DXVECTOR2* pDirection);
// What the object shows, in level units at its scale and stretch: full width and full height.
D3DXVECTOR2 LevelSize(const CTextObject& object);
// The editors' label at the level point, in black one pixel up and left, then in the colour.
void PrintEditorLabel(const D3DXVECTOR2& vLevel, const char* pszText, D3DCOLOR dwColor);
// Whether the built-in editor's round-target editor is on (its labels are then drawn).
bool IsTargetEditorOn();

// The tutorials' flags for their text objects.
inline constexpr unsigned kTutorialTextFlags = 0x1400;
