#pragma once

// The stars a finished run earns while the profile does not evaluate them itself: the first always,
// the second and the third when the run's compared value (the score, or the count the event's type
// compares) reaches the event's second and third targets. A target left at 0 is not set and earns
// nothing. Returns the stars earned (1 to 3); the flags may be null.

class CGameLevelData;

int EvaluateInterimLevelStars(const CGameLevelData& event, unsigned nValue, int* pStar2, int* pStar3);
