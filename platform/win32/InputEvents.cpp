/*
 * Turns SDL's keyboard, mouse and window events into window messages and hands them to the
 * caller's post function. TranslateInputEvent picks a translator by event type; each finds the
 * target window, builds wParam and lParam and posts through MakeMessage. False means nothing was
 * posted because the event or its window is unknown. Pressed buttons and the last pointer position
 * are kept between events, because later messages need them: motion and wheel messages report the
 * buttons, and wheel messages the position.
 */
#include "platform/win32/InputEvents.h"

#include "platform/win32/InputMessages.h"
#include "platform/win32/Timing.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/win32/WindowTable.h"

#include <atomic>

namespace
{

struct TKeyPair
{
    SDL_Keycode key;
    int virtualKey;
};

// Checked by key code before anything else, and the first match wins. Left and right Shift,
// Control and Alt share one code here, as do Return and the keypad's Enter.
constexpr TKeyPair kNamedKeys[] = {
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_HOME, VK_HOME},
    {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_KP_0, VK_NUMPAD0},
    {SDLK_KP_1, VK_NUMPAD0 + 1},
    {SDLK_KP_2, VK_NUMPAD0 + 2},
    {SDLK_KP_3, VK_NUMPAD0 + 3},
    {SDLK_KP_4, VK_NUMPAD0 + 4},
    {SDLK_KP_5, VK_NUMPAD0 + 5},
    {SDLK_KP_6, VK_NUMPAD0 + 6},
    {SDLK_KP_7, VK_NUMPAD0 + 7},
    {SDLK_KP_8, VK_NUMPAD0 + 8},
    {SDLK_KP_9, VK_NUMPAD0 + 9},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_CLEAR, VK_CLEAR},
};

struct TScancodePair
{
    SDL_Scancode scancode;
    int virtualKey;
};

// Punctuation goes by the key's place on the keyboard, as the OEM codes do.
constexpr TScancodePair kPunctuationKeys[] = {
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},   {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},   {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},       {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},   {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},  {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};

// The buttons as the mouse messages report them, kept from the button events.
std::atomic<WPARAM> gMouseButtons{0};
// Client position of the last motion or button message; TranslateWheel takes the wheel's place
// from it.
std::atomic<int> gLastMouseX{0};
std::atomic<int> gLastMouseY{0};

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MSG{window, message, wParam, lParam, GetTickCount(), POINT{0, 0}};
}

// The layout's character decides first, so on a French keyboard the key in the Q place gives 'A'.
// Where the digit row gives other characters, the place decides: the key in the 1 place sends '&'
// there and still gives '1'. 0 means neither.
int LetterOrDigit(SDL_Keycode key, SDL_Scancode scancode)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    // Keyboards whose layout gives other characters: the key's place decides.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return '0';
    return 0;
}

WPARAM ModifierButtons()
{
    const SDL_Keymod mods = SDL_GetModState();
    WPARAM state = 0;
    if (mods & KMOD_SHIFT)
        state |= MK_SHIFT;
    if (mods & KMOD_CTRL)
        state |= MK_CONTROL;
    return state;
}

// 0 marks a button that has no message here, such as the side buttons; TranslateButton then drops
// the event.
WPARAM ButtonBit(Uint8 button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return MK_MBUTTON;
    default:
        return 0;
    }
}

UINT ButtonMessage(WPARAM bit, bool down)
{
    if (bit == MK_LBUTTON)
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    if (bit == MK_RBUTTON)
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
}

// Mouse messages go to the window holding the capture, else to the window under the event.
HWND MouseTarget(Uint32 windowId)
{
    // GetCapture gives null when the capturing window is gone, so the event then falls back to its
    // own window.
    if (HWND captured = GetCapture())
        return captured;
    return win32window::WindowOfSDLId(windowId);
}

bool TranslateKey(const SDL_KeyboardEvent& key, win32window::PostFunction post)
{
    HWND window = win32window::WindowOfSDLId(key.windowID);
    if (!window)
        return false;
    const int virtualKey = win32window::VirtualKeyOf(key.keysym.sym, key.keysym.scancode);
    const bool down = key.type == SDL_KEYDOWN;
    // The key itself is tested as well because the modifier state may no longer include Alt when
    // Alt is released.
    const bool altHeld = (key.keysym.mod & KMOD_ALT) != 0 || virtualKey == VK_MENU;
    const bool system = altHeld || virtualKey == VK_F10;
    // Repeat count 1 in the low word, the low byte of SDL's scancode in bits 16-23. For the A key,
    // scancode 4, a press gives 0x00040001, an auto-repeat 0x40040001 and a release 0xC0040001.
    LPARAM lParam = 1 | (static_cast<LPARAM>(key.keysym.scancode & 0xFF) << 16);
    if (!down)
        lParam |= KF_REPEAT_BIT | KF_UP_BIT;
    else if (key.repeat)
        lParam |= KF_REPEAT_BIT;
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    post(MakeMessage(window, message, static_cast<WPARAM>(virtualKey), lParam));
    return true;
}

bool TranslateMotion(const SDL_MouseMotionEvent& motion, win32window::PostFunction post)
{
    HWND window = MouseTarget(motion.windowID);
    if (!window)
        return false;
    gLastMouseX = motion.x;
    gLastMouseY = motion.y;
    post(MakeMessage(window, WM_MOUSEMOVE, gMouseButtons.load() | ModifierButtons(),
                     MAKELPARAM(motion.x, motion.y)));
    return true;
}

bool TranslateButton(const SDL_MouseButtonEvent& button, win32window::PostFunction post)
{
    const WPARAM bit = ButtonBit(button.button);
    HWND window = MouseTarget(button.windowID);
    if (!window || bit == 0)
        return false;
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    // fetch_or and fetch_and return the old state, so the change is applied again to get the new
    // one: with left held (1), pressing right returns 1 and reports 3. A press thus includes its
    // own button and a release does not.
    const WPARAM buttons =
        down ? (gMouseButtons.fetch_or(bit) | bit) : (gMouseButtons.fetch_and(~bit) & ~bit);
    gLastMouseX = button.x;
    gLastMouseY = button.y;
    post(MakeMessage(window, ButtonMessage(bit, down), buttons | ModifierButtons(),
                     MAKELPARAM(button.x, button.y)));
    return true;
}

bool TranslateWheel(const SDL_MouseWheelEvent& wheel, win32window::PostFunction post)
{
    HWND window = MouseTarget(wheel.windowID);
    if (!window)
        return false;
    // A flipped wheel reports the opposite sign, so negating it makes positive mean away from the
    // player again.
    int notches = wheel.y;
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    if (notches == 0)
        return true;
    // The wheel message carries screen coordinates, while the kept position is a client one.
    POINT at{gLastMouseX.load(), gLastMouseY.load()};
    ClientToScreen(window, &at);
    // The cast to WORD keeps the sign in 16 bits: one notch towards the player is -120, stored as
    // 0xFF88 and read back by GET_WHEEL_DELTA_WPARAM.
    const WPARAM wParam = (gMouseButtons.load() | ModifierButtons()) |
                          (static_cast<WPARAM>(static_cast<WORD>(notches * WHEEL_DELTA)) << 16);
    post(MakeMessage(window, WM_MOUSEWHEEL, wParam, MAKELPARAM(at.x, at.y)));
    return true;
}

bool TranslateWindowEvent(const SDL_WindowEvent& event, win32window::PostFunction post)
{
    HWND window = win32window::WindowOfSDLId(event.windowID);
    if (!window)
        return false;
    switch (event.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        post(MakeMessage(window, WM_ACTIVATEAPP, TRUE, 0));
        return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Buttons released elsewhere never reach the window.
        gMouseButtons = 0;
        // Only this window's capture is given up; one held by another window stays.
        if (GetCapture() == window)
            ReleaseCapture();
        post(MakeMessage(window, WM_ACTIVATEAPP, FALSE, 0));
        return true;
    case SDL_WINDOWEVENT_EXPOSED:
        post(MakeMessage(window, WM_PAINT, 0, 0));
        return true;
    default:
        return false;
    }
}

} // namespace

namespace win32window
{

// Tries the named keys, the function keys, the punctuation places and then letters and digits; 0
// when none fits. Punctuation places come before letters, so they win over whatever character the
// layout puts there.
int VirtualKeyOf(SDL_Keycode key, SDL_Scancode scancode)
{
    for (const TKeyPair& pair : kNamedKeys)
    {
        if (pair.key == key)
            return pair.virtualKey;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + (key - SDLK_F1);
    // SDL's codes for F13 to F24 do not follow those of F12, so they need a range of their own;
    // F15 gives VK_F1 + 14.
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return VK_F1 + 12 + (key - SDLK_F13);
    for (const TScancodePair& pair : kPunctuationKeys)
    {
        if (pair.scancode == scancode)
            return pair.virtualKey;
    }
    return LetterOrDigit(key, scancode);
}

bool TranslateInputEvent(const SDL_Event& event, PostFunction post)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return TranslateKey(event.key, post);
    case SDL_MOUSEMOTION:
        return TranslateMotion(event.motion, post);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return TranslateButton(event.button, post);
    case SDL_MOUSEWHEEL:
        return TranslateWheel(event.wheel, post);
    case SDL_WINDOWEVENT:
        return TranslateWindowEvent(event.window, post);
    default:
        return false;
    }
}

} // namespace win32window
