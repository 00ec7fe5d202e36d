#pragma once

// Pictures tests read back, kept for people to look at: when RE_TEST_SCREENSHOTS names a folder, the
// picture is written there as "<name>.png". A relative folder is taken from where the test command
// was started (the shell's $PWD), not from the test's own working folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testkit
{

// The folder RE_TEST_SCREENSHOTS names, resolved; empty when it is not set.
std::filesystem::path ScreenshotFolder();

// Writes width x height pixels (0xAARRGGBB, top row first) as "<name>.png" into the screenshot
// folder, which is created. Returns the file written, or an empty path when screenshots are off
// or the file cannot be written.
std::filesystem::path SaveScreenshot(const std::string& name, unsigned width, unsigned height,
                                     const std::vector<std::uint32_t>& argb);

} // namespace testkit
