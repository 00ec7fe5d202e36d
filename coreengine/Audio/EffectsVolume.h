#pragma once

// The volume every sound effect is played at: callers pass it (often scaled) to PlaySound. 0.42 until
// the settings are applied, then the effects setting x 0.1 x 0.42. Main thread only.
inline constexpr float kDefaultEffectsVolume = 0.42f;
extern float gEffectsVolume;
