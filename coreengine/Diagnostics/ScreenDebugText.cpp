/*
 * Queues debug lines in a shared list and tests floats by bit pattern.
 */
#include "coreengine/Diagnostics/ScreenDebugText.h"

#include <cstdint>
#include <cstring>

DynArray<String> gScreenDebugTexts;

void AddScreenDebugText(const String& text)
{
    gScreenDebugTexts.Add(text);
}

bool IsInvalidFloat(const float* value)
{
    std::uint32_t bits = 0;
    // Compares bits because a NaN is unequal even to itself.
    std::memcpy(&bits, value, sizeof(bits));
    return bits == 0xFFC00000u || bits == 0xFF800000u;
}
