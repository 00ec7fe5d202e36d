#pragma once

// Which paths a run of frames took: the final image pass (the game manager's render ends with it
// covering the back buffer) and the present (by the swap alone, or by a copy of the back buffer's image
// into the window), and how often the window's picture was copied back into the image. The game's
// frame in play takes the final pass and presents by the swap alone; a bench whose frame does otherwise
// measures another frame.

#include "platform/d3d9/D3D9TestHooks.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

class CFramePaths
{
public:
    explicit CFramePaths(IDirect3DDevice9* d3d) : m_pD3D(d3d) {}
    void BeginFrame();
    void EndFrame();
    // Every frame through the final pass, presented by the swap alone, nothing copied back.
    bool TookGamePaths() const;
    // "final pass yes, present by swap", or the counts where frames differed.
    std::string Describe() const;
    // The counters per frame (final_pass_frames, presents_by_swap, presents_by_copy, window_copied_back);
    // the benchmark fails when its frames left the game's paths. Returns Describe().
    std::string Report(benchmark::State& state) const;

private:
    IDirect3DDevice9* m_pD3D;
    D3D9PresentPaths m_Before;
    D3D9PresentPaths m_Sum;
    std::uint64_t m_nFrames = 0;
    std::uint64_t m_nFinalPasses = 0;
};
