/*
 * Pushes SDL events, or drives the script sink, and checks which Windows messages reach a real
 * window. An event goes into SDL's queue, Pump fetches it as a message and dispatches it, and the
 * window procedure appends it to gReceived, where the test reads type, order and parameters. That
 * list is shared by the tests, so the fixture clears it before each one. The key table is tested
 * without a window.
 */
#include "platform/win32/InputEvents.h"
#include "platform/win32/InputMessages.h"
#include "platform/win32/InputScript.h"
#include "platform/win32/VirtualKeys.h"
#include "platform/win32/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

constexpr wchar_t kClassName[] = L"Input Test Class";

struct TReceived
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Filled by the window procedure, which is a plain function and has no access to the fixture.
std::vector<TReceived> gReceived;

// The first range spans the character messages too, so a WM_CHAR produced by TranslateMessage
// would be recorded and upset the exact counts in the tests.
bool IsInputMessage(UINT message)
{
    return (message >= WM_KEYDOWN && message <= WM_SYSKEYUP) ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) || message == WM_ACTIVATEAPP ||
           message == WM_CAPTURECHANGED;
}

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recording only observes: the message still goes on to the default handling.
    if (IsInputMessage(message))
        gReceived.push_back(TReceived{message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

// Gives each test its own window and an empty record. GoogleTest calls TearDown even when an
// assertion in SetUp failed, so the cleanup has to cope with a window that was not created.
class WindowInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gReceived.clear();
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = RecordingProcedure;
        windowClass.lpszClassName = kClassName;
        ASSERT_NE(0, RegisterClassExW(&windowClass));
        m_Window = CreateWindowExW(0, kClassName, L"Input", WS_CAPTION, 40, 50, 320, 180, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, m_Window);
        // SDL events name their window by this ID, so the events pushed by the tests need it to be
        // matched with m_Window.
        m_WindowId = SDL_GetWindowID(static_cast<SDL_Window*>(GetSDLWindowOfHandle(m_Window)));
        Pump();
        // Drops what creating the window caused, such as an activation, so that a test sees only
        // its own input.
        gReceived.clear();
    }
    void TearDown() override
    {
        // Capture outlives a single test unless it is given up, and
        // ReleasingTheCaptureTellsItsOwner expects to find none.
        ReleaseCapture();
        if (m_Window && IsWindow(m_Window))
            DestroyWindow(m_Window);
        // Leftover messages are removed without being dispatched, so they cannot reach the next
        // test's window.
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
        }
        // The next SetUp registers the same class name again, which requires it to be free.
        UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
    }

    // Handles messages until the queue is empty and then returns without blocking. Events pushed
    // by a test have no effect on gReceived before this runs.
    static void Pump()
    {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // The modifier state comes from the caller and is not tracked between calls, so a key pressed
    // while Alt is held must be given KMOD_LALT. A failed assertion in here leaves only this
    // helper; the test itself goes on.
    void PushKey(Uint32 type, SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = 0, Uint8 repeat = 0)
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = m_WindowId;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        ASSERT_EQ(1, SDL_PushEvent(&event));
    }

    void PushButton(Uint32 type, Uint8 button, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = m_WindowId;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        ASSERT_EQ(1, SDL_PushEvent(&event));
    }

    HWND m_Window = nullptr;
    Uint32 m_WindowId = 0;
};

struct TKeyCase
{
    SDL_Keycode key;
    SDL_Scancode scancode;
    // Zero stands for a key without a code.
    int virtualKey;
};

TEST(VirtualKeys, EveryKeyTheGameNamesHasItsCode)
{
    // Left and right modifiers share one code, as do Return and the keypad's Enter. SDL names
    // letters in lower case, while their virtual keys are the upper-case characters.
    const TKeyCase cases[] = {
        {SDLK_RETURN, SDL_SCANCODE_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VK_RETURN},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK_SHIFT},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VK_SHIFT},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, VK_CONTROL},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_CONTROL},
        {SDLK_LALT, SDL_SCANCODE_LALT, VK_MENU},
        {SDLK_RALT, SDL_SCANCODE_RALT, VK_MENU},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, VK_INSERT},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, VK_NUMPAD0},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, VK_NUMPAD9},
        {SDLK_F4, SDL_SCANCODE_F4, VK_F4},
        {SDLK_F12, SDL_SCANCODE_F12, VK_F12},
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_f, SDL_SCANCODE_F, 'F'},
        {SDLK_r, SDL_SCANCODE_R, 'R'},
        {SDLK_s, SDL_SCANCODE_S, 'S'},
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, VK_OEM_3},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
        // A letter key of a layout without Latin letters goes by its place.
        {0x0444, SDL_SCANCODE_A, 'A'},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const TKeyCase& c : cases)
        EXPECT_EQ(c.virtualKey, win32window::VirtualKeyOf(c.key, c.scancode)) << "key " << c.key;
}

TEST_F(WindowInputTest, KeysArriveAsKeyMessagesWithRepeatsAndAltAsSystemKeys)
{
    // A press, its auto-repeat and the release. The repeat is another WM_KEYDOWN, told apart only
    // by KF_REPEAT_BIT.
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 1);
    PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN);
    PushKey(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
    // Alt's own release is pushed without a modifier, yet it is still expected as WM_SYSKEYUP.
    PushKey(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT);
    Pump();

    ASSERT_EQ(6u, gReceived.size());
    EXPECT_EQ(WM_KEYDOWN, gReceived[0].message);
    EXPECT_EQ(static_cast<WPARAM>(VK_RETURN), gReceived[0].wParam);
    EXPECT_EQ(0, gReceived[0].lParam & KF_REPEAT_BIT);
    EXPECT_EQ(WM_KEYDOWN, gReceived[1].message);
    EXPECT_NE(0, gReceived[1].lParam & KF_REPEAT_BIT);
    EXPECT_EQ(WM_KEYUP, gReceived[2].message);
    EXPECT_NE(0, gReceived[2].lParam & KF_UP_BIT);
    EXPECT_EQ(WM_SYSKEYDOWN, gReceived[3].message);
    EXPECT_EQ(static_cast<WPARAM>(VK_MENU), gReceived[3].wParam);
    EXPECT_EQ(WM_SYSKEYDOWN, gReceived[4].message);
    EXPECT_EQ(static_cast<WPARAM>(VK_F4), gReceived[4].wParam);
    EXPECT_EQ(WM_SYSKEYUP, gReceived[5].message);
}

TEST_F(WindowInputTest, MouseMessagesCarryPositionButtonsAndWheelNotches)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = m_WindowId;
    motion.motion.x = 30;
    motion.motion.y = 40;
    ASSERT_EQ(1, SDL_PushEvent(&motion));
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 31, 41);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 31, 41);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 31, 41);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = m_WindowId;
    wheel.wheel.y = 2;
    ASSERT_EQ(1, SDL_PushEvent(&wheel));
    // A flipped wheel reports the opposite sign, so 1 becomes -1. A notch is 120 units: the first
    // wheel event gives 240 and this one -120.
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_EQ(1, SDL_PushEvent(&wheel));
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 31, 41);
    Pump();

    ASSERT_EQ(7u, gReceived.size());
    EXPECT_EQ(WM_MOUSEMOVE, gReceived[0].message);
    EXPECT_EQ(30, GET_X_LPARAM(gReceived[0].lParam));
    EXPECT_EQ(40, GET_Y_LPARAM(gReceived[0].lParam));
    EXPECT_EQ(WM_LBUTTONDOWN, gReceived[1].message);
    // The button flags describe the state after the event: left alone, then left and middle, then
    // middle alone once left is up. The mask ignores any other flags.
    EXPECT_EQ(MK_LBUTTON, gReceived[1].wParam & (MK_LBUTTON | MK_MBUTTON));
    EXPECT_EQ(WM_MBUTTONDOWN, gReceived[2].message);
    EXPECT_EQ(MK_LBUTTON | MK_MBUTTON, gReceived[2].wParam & (MK_LBUTTON | MK_MBUTTON));
    EXPECT_EQ(WM_LBUTTONUP, gReceived[3].message);
    EXPECT_EQ(MK_MBUTTON, gReceived[3].wParam & (MK_LBUTTON | MK_MBUTTON));
    EXPECT_EQ(WM_MOUSEWHEEL, gReceived[4].message);
    EXPECT_EQ(240, GET_WHEEL_DELTA_WPARAM(gReceived[4].wParam));
    EXPECT_EQ(-120, GET_WHEEL_DELTA_WPARAM(gReceived[5].wParam));
    EXPECT_EQ(WM_MBUTTONUP, gReceived[6].message);
}

TEST_F(WindowInputTest, FocusChangesArriveAsActivation)
{
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = m_WindowId;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(1, SDL_PushEvent(&focus));
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    ASSERT_EQ(1, SDL_PushEvent(&focus));
    Pump();

    // Only the activations are compared, so other messages caused by the focus change do not
    // matter, but their order does: lost first, then gained.
    std::vector<WPARAM> activations;
    for (const TReceived& received : gReceived)
    {
        if (received.message == WM_ACTIVATEAPP)
            activations.push_back(received.wParam);
    }
    EXPECT_EQ((std::vector<WPARAM>{FALSE, TRUE}), activations);
}

TEST_F(WindowInputTest, ReleasingTheCaptureTellsItsOwner)
{
    // SetCapture returns the previous owner, and there is none yet.
    EXPECT_EQ(nullptr, SetCapture(m_Window));
    EXPECT_EQ(m_Window, GetCapture());
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(nullptr, GetCapture());
    // The message is there without a Pump, so ReleaseCapture has to deliver it directly. Its
    // lParam would name the new owner and is 0 because nobody takes over.
    ASSERT_EQ(1u, gReceived.size());
    EXPECT_EQ(WM_CAPTURECHANGED, gReceived[0].message);
    EXPECT_EQ(0, gReceived[0].lParam);
}

TEST_F(WindowInputTest, ClientAndScreenPointsDifferByTheWindowPosition)
{
    POINT point{5, 7};
    ASSERT_TRUE(ClientToScreen(m_Window, &point));
    // Converting back and comparing with 5, 7 keeps the test independent of where the window
    // really ended up on the screen.
    POINT back = point;
    ASSERT_TRUE(ScreenToClient(m_Window, &back));
    EXPECT_EQ(5, back.x);
    EXPECT_EQ(7, back.y);
    EXPECT_FALSE(ClientToScreen(nullptr, &point));
}

TEST_F(WindowInputTest, AScriptsModifierKeysAndWheelReachTheWindowAsAPlayersWould)
{
    std::unique_ptr<IInputScriptSink> pSink = CreateWindowInputSink(m_Window);
    ASSERT_NE(nullptr, pSink);
    // No mouse button is held, so the pointer call produces a move and no button message.
    const bool abNone[3] = {};
    pSink->Mouse(60, 70, abNone);
    pSink->Key(VK_CONTROL, true);
    pSink->Key(VK_MENU, true);
    // Control and Alt are both down, so this is expected as a plain WM_KEYDOWN, unlike F4 with Alt
    // alone, which arrives as WM_SYSKEYDOWN.
    pSink->Key('A', true);
    pSink->Wheel(2);
    pSink->Wheel(-1);
    // Alt goes up while Control is still held, and is expected as WM_SYSKEYUP.
    pSink->Key(VK_MENU, false);
    Pump();

    std::vector<UINT> messages;
    for (const TReceived& received : gReceived)
        messages.push_back(received.message);
    // One message for each call on the sink, in call order; the two wheel calls stay separate and
    // are not merged into one notch.
    const std::vector<UINT> expected = {WM_MOUSEMOVE,  WM_KEYDOWN,    WM_SYSKEYDOWN, WM_KEYDOWN,
                                        WM_MOUSEWHEEL, WM_MOUSEWHEEL, WM_SYSKEYUP};
    ASSERT_EQ(expected, messages);
    EXPECT_EQ(static_cast<WPARAM>(VK_CONTROL), gReceived[1].wParam);
    EXPECT_EQ(static_cast<WPARAM>(VK_MENU), gReceived[2].wParam);
    EXPECT_EQ(static_cast<WPARAM>('A'), gReceived[3].wParam);
    EXPECT_EQ(240, GET_WHEEL_DELTA_WPARAM(gReceived[4].wParam));
    EXPECT_EQ(-120, GET_WHEEL_DELTA_WPARAM(gReceived[5].wParam));
    EXPECT_EQ(static_cast<WPARAM>(VK_MENU), gReceived[6].wParam);
    pSink.reset();
}

} // namespace
