/*
 * Feeds one in-memory queue from SDL events, PostMessageW and PostQuitMessage, and hands messages
 * out oldest first. A message loop calls PeekMessageW, which drains SDL into the queue before
 * searching it, and then DispatchMessageW, which reaches the window's procedure through
 * SendMessageW without using the queue again. gQueueLock guards the queue but is not held while a
 * procedure runs, so a procedure may post messages or destroy its own window.
 */
#include "platform/win32/InputEvents.h"
#include "platform/win32/Timing.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowTable.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <deque>
#include <mutex>

namespace
{
std::mutex gQueueLock;
std::deque<MSG> gQueue;

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MSG{window, message, wParam, lParam, GetTickCount(), POINT{0, 0}};
}

void Post(const MSG& message)
{
    std::lock_guard<std::mutex> lock(gQueueLock);
    gQueue.push_back(message);
}

void PostCloseToEveryWindow()
{
    for (HWND window : win32window::AllWindows())
        Post(MakeMessage(window, WM_CLOSE, 0, 0));
}

// Turns what the display reported since the last call into queued messages.
void TranslateDisplayEvents()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT)
            PostCloseToEveryWindow();
        else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
        {
            // The id is looked up when the event is read, so a close event for a window no longer
            // in the table queues nothing.
            if (HWND window = win32window::WindowOfSDLId(event.window.windowID))
                Post(MakeMessage(window, WM_CLOSE, 0, 0));
        }
        else
            win32window::TranslateInputEvent(event, Post);
    }
}

bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax)
{
    // The quit request reaches every pump, whatever it filters for.
    if (message.message == WM_QUIT)
        return true;
    // A null window accepts messages for every handle; otherwise messages posted with a null
    // handle are passed over too.
    if (window && message.hwnd != window)
        return false;
    // 0 and 0 mean no filter. Otherwise both ends are included: 0x10 to 0x12 lets WM_CLOSE (0x10)
    // through but not WM_USER (0x400).
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message.message >= filterMin && message.message <= filterMax;
}
} // namespace

namespace win32window
{

void DropQueuedMessages(HWND window)
{
    std::lock_guard<std::mutex> lock(gQueueLock);
    gQueue.erase(std::remove_if(gQueue.begin(), gQueue.end(),
                                [window](const MSG& message) { return message.hwnd == window; }),
                 gQueue.end());
}

} // namespace win32window

BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage)
{
    if (!message)
        return FALSE;
    // This must run before the lock is taken: it queues through Post, which locks the same
    // non-recursive mutex.
    TranslateDisplayEvents();
    std::lock_guard<std::mutex> lock(gQueueLock);
    const auto found =
        std::find_if(gQueue.begin(), gQueue.end(),
                     [&](const MSG& queued) { return Matches(queued, window, filterMin, filterMax); });
    if (found == gQueue.end())
        return FALSE;
    *message = *found;
    // Without PM_REMOVE the message keeps its place, and the next matching peek returns it again.
    if (removeMessage & PM_REMOVE)
        gQueue.erase(found);
    return TRUE;
}

BOOL TranslateMessage(const MSG*)
{
    // Nothing the game reads comes as characters, so key messages yield none.
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* message)
{
    // WM_QUIT carries no window, so dispatching it ends here.
    if (!message || !message->hwnd)
        return 0;
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC procedure = win32window::ProcedureOf(window);
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !IsWindow(window))
        return FALSE;
    Post(MakeMessage(window, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    // The null handle keeps the quit request in the queue when DropQueuedMessages clears out a
    // destroyed window.
    Post(MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0));
}
