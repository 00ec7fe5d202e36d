#pragma once

// Sizes and constants of the soft-body physics shared by its records, solvers and grid.

inline constexpr int kBallPoolSize = 4000;
inline constexpr int kSpringPoolSize = 40000;
inline constexpr int kElementPoolSize = 15000;

// Bits of a spring's or an area element's place in its solver list, in its record (SolverColors.h);
// the record's flags take the rest of the word.
inline constexpr int kRecordPlaceBits = 30;
static_assert(kSpringPoolSize < (1 << (kRecordPlaceBits - 1)) &&
              kElementPoolSize < (1 << (kRecordPlaceBits - 1)));

// Entries written behind each solver list so block-wise passes may read past the last entry.
inline constexpr int kSolverPadding = 8;

// Caps applied when a spring is registered.
inline constexpr float kMaxSpringK = 500000.0f;
inline constexpr float kMaxSpringD = 5000.0f;

// Downward pull of the standard world in level units per second squared (level units are y-up, so
// it pulls toward -y); a level's setup may change it.
inline constexpr float kStandardGravity = 980.0f;

// The lightest ball; a ball's mass is density x pi x radius^2 but never less.
inline constexpr float kMinBallMass = 35.0f;
inline constexpr float kPhysicsPi = 3.1415927f;

// Slide bookkeeping of the integrator: speed along a resting segment above the threshold feeds the
// group's slide amount.
inline constexpr float kSlideThreshold = 500.0f;
inline constexpr float kSlideFactor = 0.012f;
inline constexpr float kSlideMinimum = 1e-6f;

// Balls are re-examined for the grid once they moved this fraction of the smaller cell side.
inline constexpr float kGridRefreshFraction = 0.1f;

// Edges and segments this short (squared length, length) have no usable direction; they contribute
// no force and get a zero direction instead of a division by zero.
inline constexpr float kDegenerateEdgeLengthSq = 1e-12f;
inline constexpr float kDegenerateSegmentLength = 1e-6f;

// Step lengths at or below this give no velocity from a displacement (no division by zero).
inline constexpr float kMinStepTime = 1e-9f;

// Group state of the scripted entry flight: such groups are integrated but not re-registered.
inline constexpr int kGroupStateEntryFlight = 1;

// Bits of CBasicBall::m_dwBallFlags.
inline constexpr unsigned kBallFlagAttachment = 1u;
inline constexpr unsigned kBallFlagLoose = 2u;
