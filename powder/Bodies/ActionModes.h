#pragma once

// Values of CPowderGroup::m_nActionMode: what the per-step action reaction is shaping the body into.
inline constexpr int ACTION_MODE_NONE = 0;
// The player holds the launch: the body winds up along the aim.
inline constexpr int ACTION_MODE_CHARGING = 1;
inline constexpr int ACTION_MODE_LAUNCHED = 2;
inline constexpr int ACTION_MODE_AIR_ACTION = 3;
inline constexpr int ACTION_MODE_AIR_STRIKE = 4;
inline constexpr int ACTION_MODE_BALLISTIC = 5;
inline constexpr int ACTION_MODE_RELAUNCH = 6;
// A talk bubble speaks for the body, which sways while it clings.
inline constexpr int ACTION_MODE_TALKING = 128;

// Talents of the player's profile that change a launch.
inline constexpr int TALENT_AIR_STRIKE = 9;
inline constexpr int TALENT_RELAUNCH = 10;
inline constexpr int TALENT_BALLISTIC = 11;
