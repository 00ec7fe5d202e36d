#pragma once

// Decoded frames of a clip written as RGBA PNG files, without a display.

#include <cstdint>
#include <string>
#include <vector>

// Writes <folder>/<clip name>_<frame>.png for each frame; 0 on success, 1 on the first failure.
int WriteClipPngs(const std::string& clipPath, const std::string& folder,
                  const std::vector<std::uint32_t>& frames);
