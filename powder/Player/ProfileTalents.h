#pragma once

// What the player's profile has unlocked, as the level world asks it: talent numbers 9 (air strike),
// 10 (re-launch after a spent action) and 11 (ballistic action). The profile installs its query
// when it is loaded; without one no talent is unlocked.
using TTalentQuery = int (*)(int nTalent);

// Installs the query (null removes it); returns the previous one.
TTalentQuery SetTalentQuery(TTalentQuery pfnQuery);
int ProfileHasTalent(int nTalent);
