#pragma once

#include "platform/d3dx9/D3DXVector.h"

class CGameScene;
class CPlayerController;
class CPowderGroup;
class CTutorialElement;

// What flip barriers and enforcers share when they watch the player and fire.

// Popup types of the tutorials.
inline constexpr int kEnforcerPopup = 3;
inline constexpr int kBarrierHoldPopup = 12;
inline constexpr int kBarrierFlipPopup = 13;
inline constexpr int kLinkedBubblePopup = 14;
inline constexpr int kLinkedFlipPopup = 15;

// The scene runs the elements: not while a round clip records or plays, unless play was handed back
// (the whole-level recording of every attempt and its replay are play).
bool TutorialsWatchPlay(const CGameScene& scene);
// The first player controller; null without one.
CPlayerController* FirstController(const CGameScene& scene);
// The first group the player controls; null without one.
CPowderGroup* CurrentGroup(const CGameScene& scene);
// Opens the popup at the element's linked tip bubble (with an empty text) when it has one, else the
// popup of the type with the text at the position. True when the linked bubble took it.
bool OpenTutorialPopup(const CTutorialElement& element, int nLinkedType, int nOwnType, const char* pszText,
                       const D3DXVECTOR2& vAt);
// An invisible glow that follows the group and rides on the open popup (the popup's focus shows it).
void AttachFollowGlow(CPowderGroup& group, float fSize);
