#pragma once

// A sample source in front of another that jumps back to a target frame when the inner source reaches
// a trigger frame.

#include <cstdint>

struct AudSampleSource;

// Over `inner` (acquired); no loop range is set.
AudSampleSource* AudSampleSourceCreateLoop(AudSampleSource* inner);
// A trigger of -1 (or any value <= 0) stands for the inner source's total length; a target >= 0
// enables looping. Resets the loop count. Returns 1.
int AudLoopSourceSetRange(AudSampleSource* loop, std::int32_t trigger, std::int32_t target);
int AudLoopSourceDisable(AudSampleSource* loop);
std::int32_t AudLoopSourceGetCount(AudSampleSource* loop);
