// A script's input as a player's: the display library's key and pointer events for the game window,
// and a virtual gamepad of the display library, which the pad stand-in finds like a real one.
#include "platform/win32/InputScript.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/win32/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace
{
// Ties a virtual key to both codes an SDL key event carries: the scancode for the key's place and
// the keycode for its meaning.
struct TKeyCodes
{
    int nVirtualKey;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
};

// Holds the keys whose codes follow no run that arithmetic could cover; CodesOf computes letters,
// digits and function keys. Shift, Control and Alt stand for either side in the virtual-key codes,
// while SDL has one code per side, so they go out as the left-hand keys.
constexpr TKeyCodes kKeys[] = {
    {VK_ESCAPE, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},     {VK_RETURN, SDL_SCANCODE_RETURN, SDLK_RETURN},
    {VK_SPACE, SDL_SCANCODE_SPACE, SDLK_SPACE},        {VK_TAB, SDL_SCANCODE_TAB, SDLK_TAB},
    {VK_BACK, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE}, {VK_INSERT, SDL_SCANCODE_INSERT, SDLK_INSERT},
    {VK_DELETE, SDL_SCANCODE_DELETE, SDLK_DELETE},     {VK_LEFT, SDL_SCANCODE_LEFT, SDLK_LEFT},
    {VK_RIGHT, SDL_SCANCODE_RIGHT, SDLK_RIGHT},        {VK_UP, SDL_SCANCODE_UP, SDLK_UP},
    {VK_DOWN, SDL_SCANCODE_DOWN, SDLK_DOWN},           {VK_SHIFT, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT},
    {VK_CONTROL, SDL_SCANCODE_LCTRL, SDLK_LCTRL},      {VK_MENU, SDL_SCANCODE_LALT, SDLK_LALT},
};

struct TPadPair
{
    unsigned nScriptBit;
    SDL_GameControllerButton button;
};

constexpr TPadPair kPadButtons[] = {
    {SCRIPT_PAD_A, SDL_CONTROLLER_BUTTON_A},
    {SCRIPT_PAD_B, SDL_CONTROLLER_BUTTON_B},
    {SCRIPT_PAD_X, SDL_CONTROLLER_BUTTON_X},
    {SCRIPT_PAD_Y, SDL_CONTROLLER_BUTTON_Y},
    {SCRIPT_PAD_START, SDL_CONTROLLER_BUTTON_START},
    {SCRIPT_PAD_BACK, SDL_CONTROLLER_BUTTON_BACK},
    {SCRIPT_PAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {SCRIPT_PAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {SCRIPT_PAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {SCRIPT_PAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {SCRIPT_PAD_LB, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {SCRIPT_PAD_RB, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {SCRIPT_PAD_LS, SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {SCRIPT_PAD_RS, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
};

// Indexed in the sink's order of left, right, middle. SDL numbers the middle button before the
// right one, so the index cannot be turned into a button by adding 1.
constexpr Uint8 kSDLButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
// Full deflection is 32767 both ways, so -1 and 1 lie equally far from rest and both fit Sint16.
constexpr float kStickRange = 32767.0f;
constexpr Sint16 kTriggerRest = -32768;

// Looks in the table first, then in the contiguous runs. 'C' is two past 'A', so it becomes
// SDL_SCANCODE_A + 2 and SDLK_a + 2. For an unknown key it returns false and leaves both outputs
// as they were.
bool CodesOf(int nVirtualKey, SDL_Scancode& scancode, SDL_Keycode& keycode)
{
    for (const TKeyCodes& key : kKeys)
    {
        if (key.nVirtualKey == nVirtualKey)
        {
            scancode = key.scancode;
            keycode = key.keycode;
            return true;
        }
    }
    if (nVirtualKey >= 'A' && nVirtualKey <= 'Z')
    {
        scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (nVirtualKey - 'A'));
        keycode = SDLK_a + (nVirtualKey - 'A');
        return true;
    }
    if (nVirtualKey >= '1' && nVirtualKey <= '9')
    {
        scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (nVirtualKey - '1'));
        keycode = SDLK_1 + (nVirtualKey - '1');
        return true;
    }
    // SDL's scancodes put 0 after 9, not before 1, so the offset used for the other digits would
    // give '0' the scancode of Z.
    if (nVirtualKey == '0')
    {
        scancode = SDL_SCANCODE_0;
        keycode = SDLK_0;
        return true;
    }
    if (nVirtualKey >= VK_F1 && nVirtualKey < VK_F1 + 12)
    {
        scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (nVirtualKey - VK_F1));
        keycode = SDLK_F1 + (nVirtualKey - VK_F1);
        return true;
    }
    return false;
}

// Clamps before scaling, since 1.5 would otherwise give about 49150 and overflow Sint16. 0.5 gives
// 16383.5, which rounds away from zero to 16384.
Sint16 StickValue(float f)
{
    return static_cast<Sint16>(std::lround(std::clamp(f, -1.0f, 1.0f) * kStickRange));
}

// Turns the script's calls into SDL input. Keys and wheel turns become events directly. Mouse gets
// a whole state and pushes only what differs from the last one, while Pad writes its whole state
// to a virtual joystick created on first need.
class CWindowInputSink final : public IInputScriptSink
{
public:
    explicit CWindowInputSink(SDL_Window* pWindow) : m_nWindowId(SDL_GetWindowID(pWindow)) {}
    // A pad still plugged at the end is detached here, so the virtual device does not outlive its
    // sink.
    ~CWindowInputSink() override { Unplug(); }
    CWindowInputSink(const CWindowInputSink&) = delete;
    CWindowInputSink& operator=(const CWindowInputSink&) = delete;

    // A key without SDL codes is dropped silently. The event is only queued: SDL's own keyboard
    // state does not change, and the modifier field stays 0 even while a scripted Shift is down.
    void Key(int nVirtualKey, bool bDown) override
    {
        SDL_Event event{};
        if (!CodesOf(nVirtualKey, event.key.keysym.scancode, event.key.keysym.sym))
            return;
        event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = m_nWindowId;
        event.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }

    // The motion goes out before the buttons, so a press arrives with the pointer already in
    // place. Moving from (100, 50) to (110, 45) reports a relative motion of (10, -5); repeating
    // the same state pushes nothing.
    void Mouse(int x, int y, const bool abButtons[3]) override
    {
        if (x != m_nX || y != m_nY)
        {
            SDL_Event event{};
            event.type = SDL_MOUSEMOTION;
            event.motion.windowID = m_nWindowId;
            event.motion.x = x;
            event.motion.y = y;
            event.motion.xrel = x - m_nX;
            event.motion.yrel = y - m_nY;
            SDL_PushEvent(&event);
            m_nX = x;
            m_nY = y;
        }
        for (int i = 0; i < 3; ++i)
        {
            if (abButtons[i] == m_abButtons[i])
                continue;
            SDL_Event event{};
            event.type = abButtons[i] ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.windowID = m_nWindowId;
            event.button.button = kSDLButtons[i];
            event.button.state = abButtons[i] ? SDL_PRESSED : SDL_RELEASED;
            // Every press counts as a single click, however soon it follows the last one.
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
            SDL_PushEvent(&event);
            m_abButtons[i] = abButtons[i];
        }
    }

    void Wheel(int nNotches) override
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = m_nWindowId;
        event.wheel.y = nNotches;
        // With the normal direction, SDL also counts turns away from the user as positive, so the
        // notches need no change of sign.
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&event);
    }

    void Pad(const TScriptPad& pad) override
    {
        if (!pad.bPlugged)
        {
            Unplug();
            return;
        }
        // A pad that could not be created is tried again at the next plugged state.
        if (!m_pJoystick && !Plug())
            return;
        // Writes released buttons as well as pressed ones, so a button missing from the new state
        // goes up without a record of the old one.
        for (const TPadPair& pair : kPadButtons)
            SDL_JoystickSetVirtualButton(m_pJoystick, pair.button, (pad.nButtons & pair.nScriptBit) ? 1 : 0);
        SDL_JoystickSetVirtualAxis(m_pJoystick, SDL_CONTROLLER_AXIS_LEFTX, StickValue(pad.fStickX));
        // The display library counts y downwards.
        SDL_JoystickSetVirtualAxis(m_pJoystick, SDL_CONTROLLER_AXIS_LEFTY, StickValue(-pad.fStickY));
    }

private:
    // Expects no open pad. On success it holds one count of the joystick subsystem, which Unplug
    // gives back.
    bool Plug()
    {
        // The display library drops a pad's presses while none of its windows holds the keyboard focus,
        // and under a display with no window manager nobody may give it: a scripted pad is heard either way.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            return false;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Scripted Pad";
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        m_pJoystick = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
        if (!m_pJoystick)
        {
            // Gives back the count taken above, so a failed attempt leaves the subsystem's count
            // balanced.
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
            return false;
        }
        // Triggers are axes that rest at their low end.
        SDL_JoystickSetVirtualAxis(m_pJoystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerRest);
        SDL_JoystickSetVirtualAxis(m_pJoystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerRest);
        return true;
    }

    // Does nothing without an open pad, so both Pad and the destructor may call it at any time.
    void Unplug()
    {
        if (!m_pJoystick)
            return;
        // Read before closing, because the handle is invalid afterwards.
        const SDL_JoystickID id = SDL_JoystickInstanceID(m_pJoystick);
        SDL_JoystickClose(m_pJoystick);
        m_pJoystick = nullptr;
        // Device indices shift as joysticks come and go, so the one returned at attaching may be
        // stale; the instance id still finds the right device.
        for (int device = 0; device < SDL_NumJoysticks(); ++device)
        {
            if (SDL_JoystickGetDeviceInstanceID(device) == id)
                SDL_JoystickDetachVirtual(device);
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    Uint32 m_nWindowId = 0;
    // Starts outside the window, so a first move to (0, 0) still counts as a change and sends a
    // motion.
    int m_nX = -1;
    int m_nY = -1;
    bool m_abButtons[3] = {};
    // Null while the pad is unplugged; Pad and Unplug decide by it.
    SDL_Joystick* m_pJoystick = nullptr;
};
} // namespace

// The sink keeps the window's SDL id, not the pointer.
std::unique_ptr<IInputScriptSink> CreateWindowInputSink(HWND__* pWindow)
{
    auto* pSDLWindow = static_cast<SDL_Window*>(GetSDLWindowOfHandle(pWindow));
    if (!pSDLWindow)
        return nullptr;
    return std::make_unique<CWindowInputSink>(pSDLWindow);
}
