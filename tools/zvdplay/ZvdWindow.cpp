/*
 * Plays a clip in a 960x540 window through the engine's video wrapper. Each pass of the loop
 * empties the message queue, draws a checkerboard, renders the clip centred on it, presents,
 * advances the video and sleeps until the next tick. Closing the window or reaching the time limit
 * ends the loop. The video is released before the engine shuts down.
 */
#include "tools/zvdplay/ZvdWindow.h"

#include "coreengine/CoreEngine.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int kChecker = 16;

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This posts the WM_QUIT that QuitRequested looks for; without it, closing the window would
    // not end the loop.
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

void DrawCheckerboard(CWGraphicsDevice* device, UINT width, UINT height)
{
    // With no rectangles the call fills the whole target; the second Clear paints only the lighter
    // squares over it.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF606060u, 1.0f, 0);
    std::vector<D3DRECT> squares;
    // Odd rows start one square further right: row 0 has squares at x = 0, 32, 64 and row 1 at 16,
    // 48, 80.
    for (UINT y = 0; y < height; y += kChecker)
        for (UINT x = (y / kChecker) % 2 ? kChecker : 0; x < width; x += 2 * kChecker)
            squares.push_back(D3DRECT{static_cast<LONG>(x), static_cast<LONG>(y),
                                      static_cast<LONG>(x + kChecker), static_cast<LONG>(y + kChecker)});
    device->Clear(static_cast<DWORD>(squares.size()), squares.data(), D3DCLEAR_TARGET, 0xFF9A9A9Au, 1.0f, 0);
}

bool QuitRequested()
{
    MSG message{};
    // PeekMessage does not wait, so playback goes on when no messages are pending.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_QUIT)
            return true;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return false;
}
} // namespace

int PlayClipInWindow(const std::string& clipPath, double seconds)
{
    CCoreEngine engine;
    TWindowDesc desc;
    desc.pfnWndProc = WindowProcedure;
    desc.nWidth = 960;
    desc.nHeight = 540;
    if (!engine.Initialize(&desc))
    {
        std::fprintf(stderr, "re-zvdplay: no window or graphics device\n");
        return 1;
    }
    CGraphicsDevice* device = engine.GetGraphicsDevice();
    auto video = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
    const String name = std::filesystem::path(clipPath).filename().string().c_str();
    if (!video->Open(name, clipPath.c_str(), 2, 0))
    {
        std::fprintf(stderr, "re-zvdplay: cannot open %s\n", clipPath.c_str());
        // Left to its destructor, the video would be released only after Shutdown, so it is reset
        // by hand first.
        video.reset();
        engine.Shutdown();
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (!QuitRequested())
    {
        if (seconds > 0.0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
        CWGraphicsDevice* d3d = device->GetDeviceWrapper();
        const D3DVIEWPORT9& viewport = device->GetViewport();
        d3d->BeginScene();
        DrawCheckerboard(d3d, viewport.Width, viewport.Height);
        // The smaller ratio fits the whole picture and keeps its shape. A 320x240 clip in a
        // 960x540 viewport has ratios 3 and 2.25, so it is drawn at 720x540, from x = 120 to 840.
        const float scale =
            std::min(static_cast<float>(viewport.Width) / static_cast<float>(video->GetWidth()),
                     static_cast<float>(viewport.Height) / static_cast<float>(video->GetHeight()));
        const LONG w = static_cast<LONG>(static_cast<float>(video->GetWidth()) * scale);
        const LONG h = static_cast<LONG>(static_cast<float>(video->GetHeight()) * scale);
        const RECT rect{
            (static_cast<LONG>(viewport.Width) - w) / 2, (static_cast<LONG>(viewport.Height) - h) / 2,
            (static_cast<LONG>(viewport.Width) + w) / 2, (static_cast<LONG>(viewport.Height) + h) / 2};
        video->Render(&rect, 1.0f);
        d3d->EndScene();
        device->GetContext()->Present();
        video->Update(1);
        // The tick moves on from the previous tick, not from the current time, so small delays do
        // not add up. 16667 microseconds is about 60 passes a second; after a late pass the sleep
        // returns at once until the schedule is met again.
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    video.reset();
    engine.Shutdown();
    return 0;
}
