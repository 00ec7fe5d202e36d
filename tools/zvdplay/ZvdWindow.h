#pragma once

// Plays a clip in a window over a checkerboard (which shows its transparency), looping, until the
// window is closed or the given number of seconds has passed (0: no limit).

#include <string>

int PlayClipInWindow(const std::string& clipPath, double seconds);
