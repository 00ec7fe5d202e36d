/*
 * Turns a script of per-update frames into the calls and pad states the game manager takes its
 * input from. The Hold, Push, Plug and Move calls fill the frames first; then Start runs once,
 * followed by BeginUpdate and EndUpdate around each update in rising order. That order matters
 * because the keys down and the mouse position carry over from one update to the next, while the
 * pad is always set up one update ahead.
 */
#include "testkit/game/ScriptedInput.h"

#include "platform/win32/InputMessages.h"
#include "platform/xinput/XInputScript.h"
#include "powder/App/GameManager.h"

#include <algorithm>
#include <cfloat>

namespace
{
constexpr float kStickRange = 32767.0f;
constexpr std::uint8_t kTriggerFull = 255;

SHORT StickValue(float f)
{
    // Values beyond the range are clamped and the fraction is cut off: 1 gives 32767, -1 gives
    // -32767 and 0.5 gives 16383.
    return static_cast<SHORT>(std::clamp(f, -1.0f, 1.0f) * kStickRange);
}
} // namespace

CScriptedInput::CScriptedInput()
{
    XInputUseScript(true);
}

CScriptedInput::~CScriptedInput()
{
    XInputUseScript(false);
}

TScriptedFrame& CScriptedInput::At(int nUpdate)
{
    // Asking for update 5 of an empty script makes six frames, the earlier ones with nothing held.
    // Growth may move the frames, so a reference from an earlier call must not be kept; nUpdate
    // must not be negative.
    if (nUpdate >= Length())
        m_Frames.resize(static_cast<std::size_t>(nUpdate) + 1);
    return m_Frames[static_cast<std::size_t>(nUpdate)];
}

const TScriptedFrame& CScriptedInput::FrameOf(int nUpdate) const
{
    // Reading never grows the script: an update outside it gets the empty frame, which is how
    // everything held is let go after the end.
    return nUpdate >= 0 && nUpdate < Length() ? m_Frames[static_cast<std::size_t>(nUpdate)] : m_Empty;
}

void CScriptedInput::HoldMouse(int nButton, int nFrom, int nTo)
{
    for (int i = nFrom; i < nTo; ++i)
        At(i).abMouse[nButton] = 1;
}

void CScriptedInput::HoldKey(int nKey, int nFrom, int nTo)
{
    for (int i = nFrom; i < nTo; ++i)
        At(i).keys.push_back(nKey);
}

void CScriptedInput::HoldPad(std::uint16_t wButtons, int nFrom, int nTo)
{
    for (int i = nFrom; i < nTo; ++i)
    {
        At(i).bPad = true;
        // Buttons are merged, so overlapping holds add up, whereas a later PushStick over the same
        // updates replaces the stick position.
        At(i).wPadButtons |= wButtons;
    }
}

void CScriptedInput::PushStick(float x, float y, int nFrom, int nTo)
{
    for (int i = nFrom; i < nTo; ++i)
    {
        At(i).bPad = true;
        At(i).fStickX = x;
        At(i).fStickY = y;
    }
}

void CScriptedInput::HoldTrigger(int nFrom, int nTo)
{
    for (int i = nFrom; i < nTo; ++i)
    {
        At(i).bPad = true;
        At(i).nRightTrigger = kTriggerFull;
    }
}

void CScriptedInput::PlugPad(int nFrom, int nTo)
{
    for (int i = nFrom; i < nTo; ++i)
        At(i).bPad = true;
}

void CScriptedInput::MoveMouse(int nUpdate, int dx, int dy)
{
    At(nUpdate).nMouseDX += dx;
    At(nUpdate).nMouseDY += dy;
}

void CScriptedInput::PlugScriptedPad(CGameManager& manager, int nUpdate)
{
    const TScriptedFrame& frame = FrameOf(nUpdate);
    if (!frame.bPad)
    {
        XInputScriptPad(0, nullptr);
        return;
    }
    XINPUT_GAMEPAD pad{};
    pad.wButtons = frame.wPadButtons;
    pad.sThumbLX = StickValue(frame.fStickX);
    pad.sThumbLY = StickValue(frame.fStickY);
    pad.bLeftTrigger = frame.nLeftTrigger;
    pad.bRightTrigger = frame.nRightTrigger;
    XInputScriptPad(0, &pad);
    // A pad plugged in while none was known is found at the next poll, not a second later.
    if (!manager.m_bPadKnown)
        manager.m_bPadKnown = 1;
}

void CScriptedInput::Start(CGameManager& manager)
{
    manager.m_bPadKnown = 0;
    manager.m_fPadLostTime = FLT_MAX;
    // The pad goes in before EndInputFrame because the poll in that call reads it.
    PlugScriptedPad(manager, 0);
    manager.EndInputFrame();
}

void CScriptedInput::BeginUpdate(CGameManager& manager, int nUpdate)
{
    const TScriptedFrame& frame = FrameOf(nUpdate);
    // Only changes against the last update are sent. A key held over updates 2 to 5 (end excluded)
    // gets one press at update 2 and one release at update 5, with no SetKey call for it between.
    for (int nKey : m_KeysDown)
    {
        if (std::find(frame.keys.begin(), frame.keys.end(), nKey) == frame.keys.end())
            manager.SetKey(nKey, 0);
    }
    for (int nKey : frame.keys)
    {
        if (std::find(m_KeysDown.begin(), m_KeysDown.end(), nKey) == m_KeysDown.end())
            manager.SetKey(nKey, 1);
    }
    m_KeysDown = frame.keys;
    // The script holds movements but OnMouse gets a position, so the steps are summed, starting
    // from 0, 0.
    m_nMouseX += frame.nMouseDX;
    m_nMouseY += frame.nMouseDY;
    const CGameManager& reader = manager;
    const int* abPrevious = reader.m_abMouseButtons;
    // Compared with the manager's own button state, so a button held without movement sends no
    // further message, while letting it go does.
    const bool bButtonsChanged = frame.abMouse[0] != abPrevious[0] || frame.abMouse[1] != abPrevious[1] ||
                                 frame.abMouse[2] != abPrevious[2];
    // A mouse message comes when the mouse moves or a button changes, as from the window.
    if (frame.nMouseDX != 0 || frame.nMouseDY != 0 || bButtonsChanged || frame.nWheelNotches != 0)
        manager.OnMouse(m_nMouseX, m_nMouseY, frame.abMouse[0], frame.abMouse[1], frame.abMouse[2],
                        frame.nWheelNotches * WHEEL_DELTA);
}

void CScriptedInput::EndUpdate(CGameManager& manager, int nUpdate)
{
    PlugScriptedPad(manager, nUpdate + 1);
    manager.EndInputFrame();
}
