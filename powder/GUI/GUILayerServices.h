#pragma once

// What interface layers and menus read of the rest of the game, in one place: the game manager's
// clock, input mode, default texture and viewports, and the menu manager's effect and current menu.
// Each answers a neutral value while the game manager or the menu manager does not exist.

#include "platform/d3d9/D3D9Structs.h"

class CBaseEffect;
class CTextureHandle;

// The front end's screen shape: 16:9.
inline constexpr float kGUIWideAspect = 1.7777778f;

// The game manager's frame time (1/60 s without one).
float GUIFrameTime();
// The frame time capped at 1/60 s, so a long frame does not skip an animation or a fade.
float GUIStepTime();
// The player uses the gamepad (not the keyboard and mouse).
bool IsGUIPadInUse();
// The picture a layer shows for a missing clip; null before the loader made it.
CTextureHandle* GetGUIDefaultTexture();
// The menu manager's interface effect ("DivXVideo.fx"), or null without a menu manager.
CBaseEffect* GetGUIEffect();
// Its technique for a plain picture without a mask: the texture times the vertex colour.
inline constexpr char kGUIPlainPictureTechnique[] = "TLTextureUnmasked";
// The current menu's screen scale and offset ((1, 1) and (0, 0) without one).
void GetGUIMenuScreenScale(float afScale[2], float afOffset[2]);
// The 16:9 letterbox of the back buffer (pixels).
D3DVIEWPORT9 GetGUIBackBufferLetterbox();
// The letterbox of the aspect in the game's viewport.
D3DVIEWPORT9 GetGUILetterbox(float fAspect);
// The game's viewport.
D3DVIEWPORT9 GetGUIViewport();
// The pointer on the 1280 x 720 reference screen of the game manager's viewport; (-1, -1) without a
// viewport.
void GetGUIPointerReference(float* pX, float* pY);
