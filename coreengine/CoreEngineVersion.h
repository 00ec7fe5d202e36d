#pragma once

// The game's name as the player sees it (window caption, message-box caption).
inline constexpr const char* kGameName = "Rozar Ezadeviz";

const char* CoreEngineBuildDescription();
