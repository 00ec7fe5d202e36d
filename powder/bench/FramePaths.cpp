/*
 * Tallies how a run of frames reached the window and turns the totals into text, benchmark
 * counters and a pass or fail. BeginFrame snapshots the device's running counts and EndFrame adds
 * the growth since then, so the two must bracket each measured frame. Work done between an
 * EndFrame and the next BeginFrame stays out of the sums.
 */
#include "powder/bench/FramePaths.h"

#include "powder/App/GameManager.h"

void CFramePaths::BeginFrame()
{
    m_Before = D3D9TestPresentPaths(m_pD3D);
}

void CFramePaths::EndFrame()
{
    const D3D9PresentPaths after = D3D9TestPresentPaths(m_pD3D);
    ++m_nFrames;
    // Without a game manager the frame counts as having no final pass, which makes TookGamePaths
    // false.
    m_nFinalPasses += gGlobalGameManager && gGlobalGameManager->FinalPassCoversBackBuffer() ? 1 : 0;
    m_Sum.swaps += after.swaps - m_Before.swaps;
    m_Sum.copies += after.copies - m_Before.copies;
    m_Sum.takenBack += after.takenBack - m_Before.takenBack;
}

bool CFramePaths::TookGamePaths() const
{
    // An empty run fails, and one stray present is enough: 599 swaps and 1 copy over 600 frames
    // gives false.
    return m_nFrames > 0 && m_nFinalPasses == m_nFrames && m_Sum.swaps == m_nFrames && m_Sum.copies == 0 &&
           m_Sum.takenBack == 0;
}

std::string CFramePaths::Describe() const
{
    const auto count = [](std::uint64_t n) { return std::to_string(n); };
    std::string text = "final pass ";
    text += m_nFinalPasses == m_nFrames ? "yes" : count(m_nFinalPasses) + " of " + count(m_nFrames);
    if (m_Sum.copies == 0 && m_Sum.swaps == m_nFrames)
        text += ", present by swap";
    else
        text += ", present by swap " + count(m_Sum.swaps) + " and by copy " + count(m_Sum.copies) + " of " +
                count(m_nFrames);
    if (m_Sum.takenBack > 0)
        text += ", the window's picture copied back " + count(m_Sum.takenBack) + " times";
    return text;
}

std::string CFramePaths::Report(benchmark::State& state) const
{
    // Dividing by 1 when no frame was counted keeps the per-frame counters at 0 instead of NaN.
    const double frames = m_nFrames > 0 ? static_cast<double>(m_nFrames) : 1.0;
    state.counters["final_pass_frames"] = static_cast<double>(m_nFinalPasses) / frames;
    state.counters["presents_by_swap"] = static_cast<double>(m_Sum.swaps) / frames;
    state.counters["presents_by_copy"] = static_cast<double>(m_Sum.copies) / frames;
    state.counters["window_copied_back"] = static_cast<double>(m_Sum.takenBack) / frames;
    // The error marks the benchmark as failed, yet the caller still gets the description.
    if (!TookGamePaths())
        state.SkipWithError(("the frame left the game's paths: " + Describe()).c_str());
    return Describe();
}
