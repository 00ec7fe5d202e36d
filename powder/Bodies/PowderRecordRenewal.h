#pragma once

class CPowderBall;

// Powder records that were never handed out since they were built, kept for the next level's pool:
// each draws what its constructor drew (the spin, the blink phase), in ascending order, as records
// built anew would. They stay registered as particle owners from their build; nothing else of theirs
// has changed.
void RenewPowderRecordsNeverHandedOut(CPowderBall* pFirst, int nCount);
