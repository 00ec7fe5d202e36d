/*
 * Checks window classes, window lifetime, the message queue and placement through the Win32 calls
 * of Window.h. The fixture registers one class per test and takes it away again, so each test
 * starts with an unused class name and an empty log. Posted messages travel through a peek and a
 * dispatch to the recording procedure, which logs them in a shared vector before the default
 * handling runs. Destroying a window posts a quit request, so tests and teardown have to account
 * for a WM_QUIT left in the queue.
 */
#include "platform/win32/Window.h"
#include "platform/win32/WinErrors.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

constexpr wchar_t kClassName[] = L"Window Test Class";

// Global because the window procedure has no access to the fixture; SetUp clears it so that one
// test's messages don't leak into the next.
std::vector<UINT> gReceived;

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    gReceived.push_back(message);
    // The 7 comes back as the wParam of WM_QUIT, which lets the closing test tell this quit from a
    // default exit code of 0.
    if (message == WM_DESTROY)
        PostQuitMessage(7);
    // For WM_CLOSE the default handling destroys the window, which re-enters this procedure with
    // WM_DESTROY before the call returns. Logging first therefore keeps the order WM_CLOSE,
    // WM_DESTROY.
    return DefWindowProcW(window, message, wParam, lParam);
}

// Pumps the way the game does: every message is dispatched, WM_QUIT ends the pump.
bool PumpUntilQuit(HWND window, int& exitCode)
{
    MSG message{};
    // PeekMessageW doesn't wait, so the bounded rounds turn a quit that never arrives into a false
    // result instead of a hang.
    for (int round = 0; round < 100; ++round)
    {
        // The window may be destroyed by a dispatch inside this loop; the pump then relies on
        // WM_QUIT getting past the filter for its handle.
        while (PeekMessageW(&message, window, 0, 0, PM_REMOVE))
        {
            if (message.message == WM_QUIT)
            {
                exitCode = static_cast<int>(message.wParam);
                return true;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return false;
}

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gReceived.clear();
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = RecordingProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        ASSERT_NE(0, RegisterClassExW(&windowClass));
    }
    void TearDown() override
    {
        // A test may have destroyed the window itself, which leaves m_Window set to a dead handle,
        // hence the IsWindow check.
        if (m_Window && IsWindow(m_Window))
            DestroyWindow(m_Window);
        // Drains a quit request the destruction may have posted.
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
        }
        // Has to follow the destruction, since a class can't be unregistered while a window of it
        // exists.
        EXPECT_EQ(TRUE, UnregisterClassW(kClassName, GetModuleHandleW(nullptr)));
    }

    // Remembers only the latest window for TearDown. The default style lacks WS_VISIBLE, so the
    // window starts hidden.
    HWND MakeWindow(DWORD style = WS_CAPTION | WS_SYSMENU)
    {
        m_Window = CreateWindowExW(0, kClassName, L"Rozar Ezadeviz", style, 10, 20, 320, 180, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
        return m_Window;
    }

    HWND m_Window = nullptr;
};

TEST_F(WindowTest, ClassNamesAreUniqueIgnoringCase)
{
    WNDCLASSEXW again{};
    again.cbSize = sizeof(again);
    again.lpfnWndProc = RecordingProcedure;
    again.lpszClassName = L"WINDOW TEST CLASS";
    EXPECT_EQ(0, RegisterClassExW(&again));
    EXPECT_EQ(ERROR_CLASS_ALREADY_EXISTS, GetLastError());
    EXPECT_EQ(nullptr, CreateWindowExW(0, L"No Such Class", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr));
    EXPECT_EQ(FALSE, UnregisterClassW(L"No Such Class", nullptr));
}

TEST_F(WindowTest, ClosingDestroysTheWindowAndThePumpSeesTheQuit)
{
    HWND window = MakeWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(TRUE, IsWindow(window));
    // ShowWindow returns the earlier visibility, not success: FALSE means the window was hidden.
    EXPECT_EQ(FALSE, ShowWindow(window, SW_SHOWNORMAL));
    EXPECT_EQ(TRUE, IsWindowVisible(window));

    ASSERT_EQ(TRUE, PostMessageW(window, WM_CLOSE, 0, 0));
    int exitCode = 0;
    ASSERT_TRUE(PumpUntilQuit(window, exitCode));
    EXPECT_EQ(7, exitCode);
    EXPECT_EQ(FALSE, IsWindow(window));
    // An exact match: creating and showing the window must not have sent the procedure anything.
    EXPECT_EQ((std::vector<UINT>{WM_CLOSE, WM_DESTROY}), gReceived);
    EXPECT_EQ(FALSE, PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(FALSE, DestroyWindow(window));
    EXPECT_EQ(ERROR_INVALID_WINDOW_HANDLE, GetLastError());
}

TEST_F(WindowTest, MessagesOfADestroyedWindowAreDropped)
{
    HWND window = MakeWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(TRUE, PostMessageW(window, WM_USER, 1, 2));
    ASSERT_EQ(TRUE, DestroyWindow(window));
    MSG message{};
    ASSERT_EQ(TRUE, PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(WM_QUIT, message.message); // posted by WM_DESTROY; the WM_USER went with the window
    // An empty queue after the quit shows that WM_USER was dropped, not merely delayed.
    EXPECT_EQ(FALSE, PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, FiltersSelectByWindowAndRangeButQuitAlwaysPasses)
{
    HWND window = MakeWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(TRUE, PostMessageW(window, WM_USER + 5, 0, 0));
    MSG message{};
    // WM_USER + 5 lies outside WM_USER to WM_USER + 1, so the message must stay queued for the
    // next peek.
    EXPECT_EQ(FALSE, PeekMessageW(&message, window, WM_USER, WM_USER + 1, PM_REMOVE));
    // PM_NOREMOVE leaves the message in place; the peek after it, where 0, 0 means no range limit,
    // takes it out.
    ASSERT_EQ(TRUE, PeekMessageW(&message, window, WM_USER, WM_USER + 9, PM_NOREMOVE));
    EXPECT_EQ(WM_USER + 5, message.message);
    ASSERT_EQ(TRUE, PeekMessageW(&message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(window, message.hwnd);

    PostQuitMessage(3);
    ASSERT_EQ(TRUE, PeekMessageW(&message, window, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(WM_QUIT, message.message);
    EXPECT_EQ(3u, message.wParam);
}

TEST_F(WindowTest, StyleAndPlacementChange)
{
    HWND window = MakeWindow();
    ASSERT_NE(nullptr, window);
    RECT rect{100, 100, 420, 280};
    ASSERT_EQ(TRUE, AdjustWindowRectEx(&rect, WS_CAPTION | WS_SYSMENU, FALSE, 0));
    EXPECT_EQ(420 - 100, rect.right - rect.left); // frames belong to the window manager

    // SetWindowLongW returns the previous value, here the style MakeWindow passed.
    EXPECT_EQ(static_cast<LONG>(WS_CAPTION | WS_SYSMENU),
              SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(WS_POPUP)));
    EXPECT_EQ(static_cast<LONG>(WS_POPUP), GetWindowLongW(window, GWL_STYLE));
    ASSERT_EQ(TRUE, SetWindowPos(window, HWND_TOP, 0, 0, 640, 360, SWP_SHOWWINDOW));
    RECT client{};
    ASSERT_EQ(TRUE, GetClientRect(window, &client));
    // The client area equals the full size given to SetWindowPos, as no frame is subtracted.
    EXPECT_EQ(640, client.right);
    EXPECT_EQ(360, client.bottom);
    EXPECT_NE(nullptr, GetSDLWindowOfHandle(window));
    EXPECT_EQ(nullptr, GetSDLWindowOfHandle(nullptr));
}

TEST(WindowMetrics, DesktopHasASize)
{
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
    EXPECT_EQ(0, GetSystemMetrics(42));
}

} // namespace
