/*
 * The window procedure turns Windows messages into calls on the global game manager: keys through
 * SetKey, mouse state through OnMouse and activation through a flag. Input that arrives while
 * there is no manager is dropped. Quitting sets a shared flag and also posts the quit message.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "platform/win32/InputMessages.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/DrobblesMain.h"
#include "powder/App/GameManager.h"
#include "powder/App/ProgramGlobals.h"

namespace
{

// Keys the game also reads under another key's code: Insert backs Escape, and the keys under Escape
// on other keyboards back the console key.
void SetKeyWithAliases(CGameManager& manager, int key, int down)
{
    if (key == VK_INSERT)
        manager.SetKey(VK_ESCAPE, down);
    if (key == VK_NUMPAD0 || key == VK_OEM_7)
        manager.SetKey(VK_OEM_3, down);
    manager.SetKey(key, down);
}

void OnKey(WPARAM wParam, int down)
{
    CGameManager* manager = gGlobalGameManager;
    if (!manager)
        return;
    const int key = static_cast<int>(wParam & 0xFF);
    // An inactive window records no key changes, but the Alt+F4 test below still runs. That test
    // reads Alt from the manager's key state, so Alt must have passed through SetKey before F4
    // arrives.
    if (manager->m_bWindowActive)
        SetKeyWithAliases(*manager, key, down);
    if (down && key == VK_F4 && manager->IsKeyDown(VK_MENU))
    {
        gQuitRequested.store(1);
        PostQuitMessage(0);
    }
}

void OnMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CGameManager* manager = gGlobalGameManager;
    if (!manager)
        return;
    // The signed macros matter: a position left of or above the origin is negative.
    int x = GET_X_LPARAM(lParam);
    int y = GET_Y_LPARAM(lParam);
    int wheel = 0;
    // The wheel message gives screen coordinates, the other mouse messages client ones, so only
    // this one is converted.
    if (message == WM_MOUSEWHEEL)
    {
        POINT point{x, y};
        ScreenToClient(window, &point);
        x = point.x;
        y = point.y;
        wheel = GET_WHEEL_DELTA_WPARAM(wParam);
    }
    manager->OnMouse(x, y, (wParam & MK_LBUTTON) ? 1 : 0, (wParam & MK_RBUTTON) ? 1 : 0,
                     (wParam & MK_MBUTTON) ? 1 : 0, wheel);
}

bool IsMouseMessage(UINT message)
{
    switch (message)
    {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

} // namespace

LRESULT GameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsMouseMessage(message))
    {
        OnMouseMessage(window, message, wParam, lParam);
        return 0;
    }
    switch (message)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT paint{};
        // The pair draws nothing but marks the window as painted; without it Windows would keep
        // sending WM_PAINT.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ACTIVATEAPP:
        if (gGlobalGameManager)
        {
            gGlobalGameManager->m_bWindowActive = wParam == TRUE ? 1 : 0;
            DebugLogAt("GameWndProc", "Main", __LINE__, "the window is %s",
                       wParam == TRUE ? "active" : "inactive");
        }
        return 0;
    // System keys are consumed too, so Alt combinations and F10 open nothing.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        OnKey(wParam, 1);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        OnKey(wParam, 0);
        return 0;
    case WM_CAPTURECHANGED:
        // Here lParam is the window that gains the capture.
        if (reinterpret_cast<HWND>(lParam) != window)
            ReleaseCapture();
        return 0;
    case WM_CLOSE:
    case WM_DESTROY:
        // Closing only asks for the end. The default handler, which would destroy the window on
        // WM_CLOSE, is not reached.
        gQuitRequested.store(1);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
