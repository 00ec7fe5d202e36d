#pragma once

// The clock of a timed event (Diz Eduvor Oruzivoz) as the HUD and the score screen read it.

class CGameScene;

// The time the event has run: from the player's first control, held where the event stopped it,
// never past the time limit.
float EventRunTime(const CGameScene& scene);
// A clock's time as minutes, seconds and hundredths, rounded to the hundredth first (so 83.45 s
// reads 01:23:45 whatever the float's last bits); below 0 is 0.
void SplitClockTime(float fSeconds, int& nMinutes, int& nSeconds, int& nHundredths);
