#pragma once

// The service names of the achievements by number (powder/App/Achievements.h numbers them for the game's
// triggers); slot 0 is empty (null).
inline constexpr int kAchievementSlots = 24;
extern const char* const gAchievementNames[kAchievementSlots];
