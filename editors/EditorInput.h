#pragma once

#include "platform/d3dx9/D3DXVector.h"

#include <array>

class CGameManager;

inline constexpr int kEditorKeyCount = 256;
inline constexpr int kEditorLeftButton = 0;
inline constexpr int kEditorRightButton = 1;
inline constexpr int kEditorMiddleButton = 2;
inline constexpr int kWheelNotch = 120;

// One update's keyboard and mouse as the editor reads them: the key tables (by virtual-key code) and
// buttons of this update and the one before, the cursor pixel over a back buffer of fWidth x fHeight
// pixels and the wheel. A scripted run may name the cursor in world units instead (bWorldMouse).
struct TEditorInput
{
    std::array<int, kEditorKeyCount> anKeys{};
    std::array<int, kEditorKeyCount> anPrevKeys{};
    std::array<int, 3> abButtons{};
    std::array<int, 3> abPrevButtons{};
    int nMouseX = 0;
    int nMouseY = 0;
    int nWheel = 0;
    float fWidth = 1280.0f;
    float fHeight = 720.0f;
    bool bWorldMouse = false;
    D3DXVECTOR2 vWorldMouse{0.0f, 0.0f};

    bool Held(int nKey) const { return anKeys[nKey & 0xFF] != 0; }
    bool Pressed(int nKey) const { return Held(nKey) && anPrevKeys[nKey & 0xFF] == 0; }
    bool ButtonHeld(int nButton) const { return abButtons[nButton] != 0; }
    bool ButtonPressed(int nButton) const { return ButtonHeld(nButton) && abPrevButtons[nButton] == 0; }
    // Whole notches, truncated toward zero.
    int WheelNotches() const { return nWheel / kWheelNotch; }
    // Forgets a key in both tables, so that a key that opened a modal step does not act again.
    void ClearKey(int nKey)
    {
        anKeys[nKey & 0xFF] = 0;
        anPrevKeys[nKey & 0xFF] = 0;
    }
    // The next update's previous state: what is held now.
    void Advance()
    {
        anPrevKeys = anKeys;
        abPrevButtons = abButtons;
        nWheel = 0;
    }
};

// The game manager's key tables, buttons, cursor and wheel of this update, over its viewport.
TEditorInput ReadEditorInput(const CGameManager& manager);
