#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CGameScene;
class CVideoWrapper;

// After a performed stunt: the clip of the stunt count (Master Shots, Freestyle) or of the combo
// multiplier (Combo Rush) near where the stunt was shown, when the game has one for the number and
// no marker is showing.
void ShowStuntMarkers(CGameScene& scene, const D3DXVECTOR2& vShownAt);

// A clip marker near vNear, 100 units back towards the middle of the level both ways: the clip shown
// through the game manager's clip player as a kind-2 sprite of the given size factor, with its sound.
void ShowClipMarker(CGameScene& scene, CVideoWrapper* pClip, const D3DXVECTOR2& vNear, float fSizeFactor,
                    int nSound);
// Where such a marker stands.
D3DXVECTOR2 ClipMarkerPosition(const CGameScene& scene, const D3DXVECTOR2& vNear);
