#pragma once

// The achievements by number, as the profile, the progress walk and the level world award them (the
// online service knows them by the names of powder/Online/AchievementNames.h).
inline constexpr int kAchievement500Stunts = 1;
inline constexpr int kAchievement5000Stunts = 2;
inline constexpr int kAchievement1000Pods = 3;
inline constexpr int kAchievement10000Pods = 4;
inline constexpr int kAchievementBillionaire = 5;
inline constexpr int kAchievementMammothTamer = 7;
inline constexpr int kAchievementChainsAddiction = 17;
inline constexpr int kAchievementSpecialBurst = 20;
inline constexpr int kAchievementComboRushRecolour = 21;
inline constexpr int kAchievementBodyLeftLevel = 22;
inline constexpr int kAchievementDrobbleLeftLevel = 23;

// Hands the award to the player's profile, which sends each achievement to the user manager at most
// once per run and none while a clip plays back; nothing while no game with a profile runs.
void AwardAchievementOnce(int nIndex);
// Lets every achievement be sent once more (the main menu, a reset profile).
void ResetAchievementFlags();
