#pragma once

#include "coreengine/Templates/String.h"

#include <cstdint>

// The player profile's record of one event, as far as the game manager writes it so far; the profile
// reads and writes the whole record with the save.
class CUserLevelPerformance
{
public:
    String m_strName;
    int Star1 = 0;
    int Star2 = 0;
    int Star3 = 0;
    // Shortest finishing time in milliseconds; 0 while there is none.
    std::uint32_t BestTime = 0;
    std::uint32_t BestScore = 0;
    std::uint32_t BestComboEver = 0;
    std::uint32_t BestBombs = 0;
    std::uint32_t BestStunts = 0;
    int Complete = 0;
    int Trophy[5] = {};
};
