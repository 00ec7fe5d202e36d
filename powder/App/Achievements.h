#pragma once

// The achievements the level world awards, by their index in the profile's list.
inline constexpr int kAchievementComboRushRecolour = 21;

// Hands the award to the player's profile; nothing while no game with a profile runs.
void AwardAchievementOnce(int nIndex);
