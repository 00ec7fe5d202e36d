#pragma once

#include <cstdint>
#include <vector>

class CGameManager;

// What the player does in one game update: mouse movement (pixels, y downwards) and buttons, keys
// held, and a pad (buttons, left stick -1..1 with y upwards, triggers 0..255) when one is plugged in.
struct TScriptedFrame
{
    int nMouseDX = 0;
    int nMouseDY = 0;
    int abMouse[3] = {};
    // Notches the wheel turns in this update (positive away from the player).
    int nWheelNotches = 0;
    std::vector<int> keys;
    bool bPad = false;
    std::uint16_t wPadButtons = 0;
    float fStickX = 0.0f;
    float fStickY = 0.0f;
    std::uint8_t nLeftTrigger = 0;
    std::uint8_t nRightTrigger = 0;
};

// A player's input, update by update, fed into the game manager the way the game gets it: keys and
// mouse messages before the update (SetKey, OnMouse), the input frame's end after it (EndInputFrame,
// whose pad poll reads the scripted pad of the next update). Updates past the script hold nothing.
// While it lives the pads are scripted (one script at a time); a script that never plugs a pad in
// leaves the slot empty.
class CScriptedInput
{
public:
    CScriptedInput();
    ~CScriptedInput();
    CScriptedInput(const CScriptedInput&) = delete;
    CScriptedInput& operator=(const CScriptedInput&) = delete;

    // The frame of update n (the script grows to hold it).
    TScriptedFrame& At(int nUpdate);
    int Length() const { return static_cast<int>(m_Frames.size()); }

    // Holds over updates [nFrom, nTo).
    void HoldMouse(int nButton, int nFrom, int nTo);
    void HoldKey(int nKey, int nFrom, int nTo);
    void HoldPad(std::uint16_t wButtons, int nFrom, int nTo);
    void PushStick(float x, float y, int nFrom, int nTo);
    void HoldTrigger(int nFrom, int nTo);
    // A pad plugged in over the updates (and nothing pressed on it).
    void PlugPad(int nFrom, int nTo);
    void MoveMouse(int nUpdate, int dx, int dy);

    // Before the first update: the pad of update 0 is polled and the previous-frame copies are made.
    void Start(CGameManager& manager);
    // Keys and mouse of update n.
    void BeginUpdate(CGameManager& manager, int nUpdate);
    // The input frame of update n ends; the pad of update n + 1 is polled.
    void EndUpdate(CGameManager& manager, int nUpdate);

private:
    void PlugScriptedPad(CGameManager& manager, int nUpdate);
    const TScriptedFrame& FrameOf(int nUpdate) const;

    std::vector<TScriptedFrame> m_Frames;
    TScriptedFrame m_Empty;
    std::vector<int> m_KeysDown;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
};
