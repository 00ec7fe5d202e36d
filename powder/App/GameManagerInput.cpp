/*
 * Merges keyboard, mouse and one polled XInput pad into shared tables that the rest of the game
 * reads. SetKey and OnMouse write the current state as input arrives, and IsKeyPressed and its
 * mouse counterparts find presses by comparing it with the previous frame's copy. EndInputFrame
 * must run once at the end of a frame: it makes that copy first and polls the pad afterwards, so a
 * new pad press shows during the next frame. Keyboard and pad each keep their own key table, and
 * m_anKeys is the OR of both. The device used last sets m_bPadInputMode, which also switches the
 * first player controller on or off.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/Context.h"
#include "platform/win32/InputMessages.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/App/GameMenuSeam.h"
#include "powder/App/UserInformation.h"
#include "powder/App/UserManager.h"
#include "powder/Player/PlayerController.h"
#include "powder/Scene/GameScene.h"

#include <cstdlib>
#include <cstring>

namespace
{

constexpr char kSource[] = "GameManager";
// Compared per mouse event with a strict greater-than: a move of 5 is taken as jitter, a move of 6
// switches the mode.
constexpr int kMouseModeMove = 5;
constexpr WORD kPadModeButtons = 0xF030; // A, B, X, Y, Start, Back
// Compared with x * x + y * y, which saves a square root: the stick has to be pushed past about
// 0.71 of its range.
constexpr float kPadModeStickSquared = 0.5f;
// About three quarters of the stick's range of 32767, far beyond the dead zone, so a light push
// does not move a menu.
constexpr int kStickKeyThreshold = 25000;
// One divided by 32767: a full push to the right gives 1.0, and -32768 lands a hair below -1.0.
constexpr float kStickScale = 3.0518509e-05f;
constexpr float kPadPollInterval = 1.0f;
// The keys a pad can hold. MapPadToKeys clears and merges exactly these, so a key it sets must
// also be listed here or it never reaches m_anKeys.
constexpr int kPadKeys[] = {VK_RETURN, VK_ESCAPE, 'R', VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};

// Keys that put the game into keyboard-and-mouse mode.
bool IsKeyboardModeKey(int key)
{
    // The range test relies on the four arrow codes being consecutive: left, up, right, down.
    return key == VK_RETURN || key == VK_SHIFT || key == VK_ESCAPE || key == VK_SPACE ||
           (key >= VK_LEFT && key <= VK_DOWN) || key == 'R' || key == 'S';
}

// Menu states in which the pad's Start does not back out (only B does).
bool IsBackOnlyByB(int state)
{
    return (state >= 3 && state <= 6) || (state >= 9 && state <= 12) || (state >= 16 && state <= 18) ||
           state == 21;
}

CPlayerController* FirstController(CGameScene* scene)
{
    return scene && scene->m_nControllers > 0 ? scene->m_apControllers[0] : nullptr;
}

void SetStickFloats(SHORT x, SHORT y, int deadZone, float& outX, float& outY)
{
    // One axis outside the dead zone lets both through, so a nearly straight push keeps its small
    // sideways part. With a dead zone of 7849, x = 10000 and y = 100 give about 0.305 and 0.003.
    if (std::abs(static_cast<int>(x)) >= deadZone || std::abs(static_cast<int>(y)) >= deadZone)
    {
        outX = static_cast<float>(x) * kStickScale;
        outY = static_cast<float>(y) * kStickScale;
        return;
    }
    outX = 0.0f;
    outY = 0.0f;
}

} // namespace

void CGameManager::ChooseInputModeKeyboard()
{
    m_bPadInputMode = 0;
    if (CPlayerController* controller = FirstController(m_pScene))
        controller->SetActive(1);
}

// EndInputFrame calls this only while the pad mode is off, so the controller is told once per
// switch.
void CGameManager::ChooseInputModePad()
{
    m_bPadInputMode = 1;
    if (CPlayerController* controller = FirstController(m_pScene))
        controller->SetActive(0);
}

void CGameManager::SetKey(int nKey, int bDown)
{
    // The mask keeps the index between 0 and 255 whatever the caller passes.
    const int key = nKey & 0xFF;
    m_anKeyboardKeys[key] = bDown ? 1 : 0;
    // A key the pad also holds stays down: the two are one key to the game.
    m_anKeys[key] = m_anKeyboardKeys[key] | m_anPadKeys[key];
    // Pad keys are written straight into m_anKeys by MapPadToKeys and do not come through here.
    // Otherwise the pad's A, which becomes VK_RETURN, would switch the game back to keyboard mode.
    if (IsKeyboardModeKey(key))
        ChooseInputModeKeyboard();
}

void CGameManager::OnMouse(int x, int y, int bLeft, int bRight, int bMiddle, int nWheelDelta)
{
    // The wheel adds up over the events of a frame until EndInputFrame clears it.
    m_nMouseWheel += nWheelDelta;
    // The differences have to be taken before the stored position is overwritten below.
    m_nMouseDX = x - m_nMouseX;
    m_nMouseDY = y - m_nMouseY;
    m_nMouseX = x;
    m_nMouseY = y;
    m_abMouseButtons[0] = bLeft;
    m_abMouseButtons[1] = bRight;
    m_abMouseButtons[2] = bMiddle;
    // A move in any direction counts, not only to the right or down.
    if (std::abs(m_nMouseDX) > kMouseModeMove || std::abs(m_nMouseDY) > kMouseModeMove || bLeft || bRight ||
        bMiddle)
        ChooseInputModeKeyboard();
}

int CGameManager::IsKeyPressed(int nKey) const
{
    const int key = nKey & 0xFF;
    // True for the one frame in which the key is down but was up at the last EndInputFrame; a held
    // key does not repeat.
    return m_anKeys[key] && !m_anPrevKeys[key] ? 1 : 0;
}

int CGameManager::IsMouseButtonPressed(int nButton) const
{
    if (nButton < 0 || nButton >= kMouseButtonCount)
        return 0;
    return m_abMouseButtons[nButton] && !m_abPrevMouseButtons[nButton] ? 1 : 0;
}

int CGameManager::IsMouseButtonReleased(int nButton) const
{
    if (nButton < 0 || nButton >= kMouseButtonCount)
        return 0;
    return !m_abMouseButtons[nButton] && m_abPrevMouseButtons[nButton] ? 1 : 0;
}

void CGameManager::EndInputFrame()
{
    const auto copyTables = [this]
    {
        m_nMouseWheel = 0;
        std::memcpy(m_anPrevKeys, m_anKeys, sizeof(m_anKeys));
        std::memcpy(m_abPrevMouseButtons, m_abMouseButtons, sizeof(m_abMouseButtons));
        m_nMouseDX = 0;
        m_nMouseDY = 0;
    };
    // The copy comes before the poll. The other way round, a pad key would enter both tables
    // together and never count as pressed.
    copyTables();
    PollGamepads();
    if (!m_bPadInputMode)
    {
        // Only the left stick and the buttons of kPadModeButtons claim the pad mode; the D-pad
        // alone does not.
        const float x = m_MergedPad.fLeftX;
        const float y = m_MergedPad.fLeftY;
        if ((m_MergedPad.Gamepad.wButtons & kPadModeButtons) || x * x + y * y > kPadModeStickSquared)
            ChooseInputModePad();
    }
    IUserManager* users = GetUserManager();
    // While the overlay is up, the second copy also takes in the keys just polled, so previous
    // equals current and the next frame does not see the pad's new keys as presses.
    if (users && users->IsOverlayActive())
        copyTables();
}

void CGameManager::MapPadToKeys()
{
    const XINPUT_GAMEPAD& pad = m_MergedPad.Gamepad;
    const WORD buttons = pad.wButtons;
    const bool menuActive = m_pGameMenu && m_pGameMenu->IsMenuActive();
    const bool intro = m_nGameState == GAME_STATE_INTRO;

    // Cleared first because 'R' is not written while a menu is active: a Back button held as the
    // menu opens would otherwise leave it down.
    for (int key : kPadKeys)
        m_anPadKeys[key] = 0;
    m_anPadKeys[VK_RETURN] = (buttons & XINPUT_GAMEPAD_A) ? 1 : 0;
    if (!intro && menuActive)
    {
        const WORD back = IsBackOnlyByB(m_pGameMenu->GetState()) ? XINPUT_GAMEPAD_B
                                                                 : (XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_START);
        m_anPadKeys[VK_ESCAPE] = (buttons & back) ? 1 : 0;
    }
    else
        m_anPadKeys[VK_ESCAPE] = (buttons & XINPUT_GAMEPAD_START) ? 1 : 0;
    // In an active menu outside the intro, Back holds nothing.
    if (intro || !menuActive)
        m_anPadKeys['R'] = (buttons & XINPUT_GAMEPAD_BACK) ? 1 : 0;
    m_anPadKeys[VK_RIGHT] = pad.sThumbLX > kStickKeyThreshold || (buttons & XINPUT_GAMEPAD_DPAD_RIGHT);
    m_anPadKeys[VK_LEFT] = pad.sThumbLX < -kStickKeyThreshold || (buttons & XINPUT_GAMEPAD_DPAD_LEFT);
    m_anPadKeys[VK_UP] = pad.sThumbLY > kStickKeyThreshold || (buttons & XINPUT_GAMEPAD_DPAD_UP);
    m_anPadKeys[VK_DOWN] = pad.sThumbLY < -kStickKeyThreshold || (buttons & XINPUT_GAMEPAD_DPAD_DOWN);
    // The pad is ORed into the keyboard's keys, so a key held on the keyboard stays held.
    for (int key : kPadKeys)
        m_anKeys[key] = m_anKeyboardKeys[key] | m_anPadKeys[key];
}

// A known pad is read at each call. While none is known the slot is asked once per
// kPadPollInterval, because querying an empty XInput slot is slow.
void CGameManager::PollGamepads()
{
    // A pad's arrival and loss last the one step after the poll that saw them.
    m_MergedPad.bJustLost = 0;
    m_MergedPad.bJustConnected = 0;
    if (m_bPadKnown)
    {
        PollPad0();
        MergePadStates();
        if (m_MergedPad.bConnected)
        {
            MapPadToKeys();
            return;
        }
        m_bPadKnown = 0;
        m_fPadLostTime = m_fTotalTime;
        // An unplugged pad holds no key.
        for (int key : kPadKeys)
        {
            m_anPadKeys[key] = 0;
            m_anKeys[key] = m_anKeyboardKeys[key];
        }
        return;
    }
    if (m_fTotalTime > m_fPadLostTime + kPadPollInterval)
    {
        // Set before the poll, so a failed try also waits the full interval: after a try at 10.0
        // the next comes once the time is past 11.0.
        m_fPadLostTime = m_fTotalTime;
        PollPad0();
        MergePadStates();
        if (m_MergedPad.bConnected)
            m_bPadKnown = 1;
    }
}

void CGameManager::PollPad0()
{
    m_nActivePad = 0;
    PadRecord& record = m_aPads[0];
    const bool previous = record.bConnected != 0;
    XINPUT_STATE state{};
    const bool connected = XInputGetState(0, &state) == ERROR_SUCCESS;
    record.bJustLost = previous && !connected;
    record.bJustConnected = connected && !previous;
    if (!connected)
    {
        record.bConnected = 0;
        return;
    }
    if (!previous)
    {
        // The fresh record drops the buttons from before the pad was unplugged, so a button held
        // while plugging in counts as pressed. It also wipes the flags set above, hence the two
        // lines that follow.
        record = PadRecord{};
        record.bConnected = 1;
        record.bJustConnected = 1;
        char name[128] = {};
        XInputGetPadName(0, name, sizeof(name));
        DebugLogAt("CGameManager::PollPad0", kSource, __LINE__, "Pad 0 connected: %s", name);
    }
    // Saved before the new state overwrites it, as wPressed needs both: with 0x1000 before and
    // 0x3000 now, 0x2000 is newly pressed.
    record.wPreviousButtons = record.Gamepad.wButtons;
    record.Gamepad = state.Gamepad;
    SetStickFloats(state.Gamepad.sThumbLX, state.Gamepad.sThumbLY, XINPUT_GAMEPAD_LEFT_THUMB_DEADZONE,
                   record.fLeftX, record.fLeftY);
    SetStickFloats(state.Gamepad.sThumbRX, state.Gamepad.sThumbRY, XINPUT_GAMEPAD_RIGHT_THUMB_DEADZONE,
                   record.fRightX, record.fRightY);
    record.wPressed = static_cast<std::uint16_t>(record.Gamepad.wButtons & ~record.wPreviousButtons);
    const bool leftDown = state.Gamepad.bLeftTrigger > kTriggerDownThreshold;
    const bool rightDown = state.Gamepad.bRightTrigger > kTriggerDownThreshold;
    // Compared with the trigger state of the last poll, so the Down fields may be updated only
    // after this.
    record.bLeftTriggerPressed = leftDown && !record.bLeftTriggerDown;
    record.bRightTriggerPressed = rightDown && !record.bRightTriggerDown;
    record.bLeftTriggerDown = leftDown;
    record.bRightTriggerDown = rightDown;
}

// An inactive window gets no key-up messages, so keys held while it loses focus would stay down
// for good without this.
void CGameManager::OnDeactivated()
{
    std::memset(m_anKeys, 0, sizeof(m_anKeys));
    std::memset(m_anPrevKeys, 0, sizeof(m_anPrevKeys));
    std::memset(m_anKeyboardKeys, 0, sizeof(m_anKeyboardKeys));
    if (IUserManager* users = GetUserManager())
        users->Update();
    if (AreAssetsReady() && m_pUserInformation)
        m_pUserInformation->UpdateUGC();
}

void CGameManager::CenterMouseCursor()
{
    if ((m_pGameMenu && m_pGameMenu->IsMenuActive()) || !m_pScene || m_pScene->m_bPlaying ||
        m_pScene->m_bEditMode)
        return;
    RECT client{};
    if (!gMainWindow || !GetClientRect(gMainWindow, &client))
        return;
    POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    // Stored in client coordinates before ClientToScreen converts the point in place. The next
    // OnMouse then measures from the centre, and the jump of the cursor does not count as a move.
    m_nMouseX = centre.x;
    m_nMouseY = centre.y;
    ClientToScreen(gMainWindow, &centre);
    SetCursorPos(centre.x, centre.y);
}

void CGameManager::StopGamepadVibration()
{
    for (DWORD pad = 0; pad < static_cast<DWORD>(kPadCount); ++pad)
    {
        if (!m_aPads[pad].bConnected)
            continue;
        // Zero speed for both motors; the setting lasts until the next XInputSetState, so
        // vibration has to be stopped explicitly.
        XINPUT_VIBRATION still{0, 0};
        XInputSetState(pad, &still);
    }
}
