#pragma once

// What the HUD's panels share: the reference layout, the game's frame time and menu state as the HUD
// reads them, and small drawing helpers. Private to the HUD's files.

#include "platform/d3d9/D3D9RenderStates.h"
#include "platform/win32/WinTypes.h"
#include "powder/Scene/EventClock.h"

class CGameRound;
class CGUILayer;
class CTextObject;
class CTextureHandle;

inline constexpr float kHUDReferenceWidth = 1280.0f;
inline constexpr float kHUDFrameTime = 1.0f / 60.0f;
// HUD texts are drawn at 90 % of their width.
inline constexpr float kHUDTextStretch = 0.9f;
// The master-shot markers: the first one's x and the step between them (reference pixels).
inline constexpr float kMarkerFirstX = 55.0f;
inline constexpr float kMarkerSpacing = 85.0f;
// Live panels move their layers' alpha this share of the way each update.
inline constexpr float kHUDBlendStep = 0.05f;
inline constexpr int kNoFloatingIcon = 19;
// The kind of the temporary sprites that are stunt icons flying to the HUD.
inline constexpr int kFlyingIconSpriteKind = 9;

// The front end's state (14 while an event is played; so it reads without a menu).
int HUDMenuState();
void SetHUDRenderState(D3DRENDERSTATETYPE eState, DWORD dwValue);
// The back buffer's width and height; false without a device.
bool GetBackBufferSize(float& width, float& height);
// The index (0 .. 18) of the game's floating stunt icon that is the texture; 19 when none is.
int FloatingIconIndex(const CTextureHandle* pIcon);
float Smoothstep(float x);
// A text object of the HUD: the HUD's font drawn straight to the screen, aspect corrected; null when
// the text-object pool is full.
CTextObject* MakeHUDText();
// The layer's alpha a step towards 1 (live) or 0.
void BlendHUDLayer(CGUILayer* pLayer, bool bLive);
// The scene's current round, or null.
CGameRound* CurrentHUDRound();
// The number of stunt icons still flying to the HUD.
int FlyingIconCount();
