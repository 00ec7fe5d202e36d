#pragma once

// The music loops: whole bars at each loop's tempo, a click on every beat from the first frame
// (accented where the beat plus the loop's beat offset is a multiple of 4) over a bass line and chords
// that fade within each bar, so the end joins the start without a seam.

#include "tools/soundsynth/SynthVoices.h"

#include <vector>

namespace soundsynth
{

struct TLoopPlan
{
    float tempo = 0.0f;
    float beatOffset = 0.0f;
    int bars = 0;
    int frames = 0;
    // The frame of every beat's click, beat 0 at frame 0.
    std::vector<int> clickFrames;
};

// The last loop has no tempo in the game's table: it is made at this one.
inline constexpr float kUntabledLoopTempo = 120.0f;

TLoopPlan PlanLoop(int loop);
Samples RenderLoop(const TLoopPlan& plan, int loop);

} // namespace soundsynth
