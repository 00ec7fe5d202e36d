#pragma once

struct TClipProfileFlags;

// What the player's profile has unlocked, as the level world asks it: talent numbers 2 (flip), 9 (air
// strike), 10 (re-launch after a spent action) and 11 (ballistic action), and the stunt types. The
// game manager's profile answers; without one no talent is unlocked. While a clip plays back, the
// flags it was recorded with answer instead (SetClipProfileFlags); an installed talent query (tests)
// answers in the profile's place.
using TTalentQuery = int (*)(int nTalent);

// Installs the query (null removes it); returns the previous one.
TTalentQuery SetTalentQuery(TTalentQuery pfnQuery);
int ProfileHasTalent(int nTalent);
// The stunt type counts for the player: the clip's flag during a playback, else the profile's (every
// stunt without a profile).
int ProfileHasStunt(int nStuntType);
// The flags that answer in place of the profile's (not copied: they must outlive their use); null
// gives the profile back.
void SetClipProfileFlags(const TClipProfileFlags* pFlags);
