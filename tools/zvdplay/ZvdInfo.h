#pragma once

// The stream header and frame index of a ".zvd" file as text.

#include <cstdio>
#include <string>

// 0 when the file was read and printed, 1 when it cannot be read.
int PrintClipInfo(const std::string& path, std::FILE* out);
