#pragma once

class CTrophyList;

// The game manager as far as the level world reads it so far: the game clock that the game timers
// count on and the trophy list. The application builds the rest (catalogue, loader, input, menus) around
// these members.
class CGameManager
{
public:
    // Game updates since start; the game clock of the timers.
    int m_nFrameCount = 0;
    // Seconds per game update.
    float m_fFrameStep = 0.016666668f;
    // Bomb LED clip-ons and their light particles are shown.
    int m_bClipOnsEnabled = 0;
    // The game runs its alternative tuning: the air strike holds its slow motion shorter and sounds
    // different.
    int m_bAlternative = 0;
    // The in-event trophies; the level world empties it when it releases a level.
    CTrophyList* m_pTrophyList = nullptr;
};

// The one game manager; null while none runs (in tests, and before the application creates it).
extern CGameManager* gGlobalGameManager;
