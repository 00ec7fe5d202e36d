#pragma once

// The achievements the level world awards, by their index in the profile's list.
inline constexpr int kAchievementSpecialBurst = 20;
inline constexpr int kAchievementComboRushRecolour = 21;
inline constexpr int kAchievementBodyLeftLevel = 22;
inline constexpr int kAchievementDrobbleLeftLevel = 23;

// Hands the award to the player's profile; nothing while no game with a profile runs.
void AwardAchievementOnce(int nIndex);
