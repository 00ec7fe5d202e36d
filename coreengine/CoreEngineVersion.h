#pragma once

class String;

// The game's name as the player sees it (window caption, message-box caption).
inline constexpr const char* kGameName = "Rozar Ezadeviz";

const char* CoreEngineBuildDescription();

// "%d.%d.%d" from the high half of `second` and the two halves of `first`.
void FormatVersionString(String& out, unsigned first, unsigned second);
