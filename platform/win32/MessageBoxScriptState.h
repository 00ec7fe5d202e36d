#pragma once

// Shared between MessageBoxW and MessageBoxScript.

#include "platform/win32/MessageBoxScript.h"

#include <optional>

// When a script is alive: records the box and returns the scripted answer; otherwise nothing.
std::optional<int> AnswerFromScript(LPCWSTR text, LPCWSTR caption, UINT type);
