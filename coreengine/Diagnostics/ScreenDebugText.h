#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"

// The lines of on-screen debug text; the game's render draws and empties them every frame.
extern DynArray<String> gScreenDebugTexts;
void AddScreenDebugText(const String& text);

// Whether the float holds the default quiet NaN (0xFFC00000) or negative infinity (0xFF800000),
// the two values uninitialised or broken maths tends to leave behind.
bool IsInvalidFloat(const float* value);
