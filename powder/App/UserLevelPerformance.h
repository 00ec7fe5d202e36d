#pragma once

#include "coreengine/Templates/String.h"

#include <cstddef>
#include <cstdint>

// The profile's record of one event: the bests, stars and trophies kept in the save, and the last
// run as the score screens count it out.
class CUserLevelPerformance
{
public:
    static constexpr int kTrophyFlags = 5;
    static constexpr int kStuntTypes = 19;
    static constexpr int kRecordFlags = 5;
    // Its record in "savegame.dat".
    static constexpr std::size_t kSavedSize = 10;

    // Writes or reads the record's kSavedSize bytes; returns kSavedSize. Reading sets the stars,
    // trophies, completion and the three bests and leaves every other field as it is.
    std::size_t Write(unsigned char* out) const;
    std::size_t Read(const unsigned char* in);

    String m_strName;
    int Star1 = 0;
    int Star2 = 0;
    int Star3 = 0;
    // Shortest finishing time in milliseconds; 0 while there is none.
    std::uint32_t BestTime = 0;
    std::uint32_t BestScore = 0;
    std::uint32_t BestComboEver = 0;
    // Most pops in one run.
    std::uint32_t BestBombs = 0;
    // Most stunts in one run.
    std::uint32_t BestStunts = 0;
    // The event has been finished and committed once.
    int Complete = 0;
    // Trophies won; an event defines at most three, so only 0..2 are used.
    int Trophy[kTrophyFlags] = {};
    // Stars reached by the run being scored.
    int RunStar1 = 0;
    int RunStar2 = 0;
    int RunStar3 = 0;
    std::uint32_t LastScore = 0;
    // Milliseconds.
    std::uint32_t LastTime = 0;
    std::uint32_t LastCombo = 0;
    std::uint32_t LastStuntCounts[kStuntTypes] = {};
    std::uint32_t LastBombs = 0;
    std::uint32_t LastStunts = 0;
    std::uint32_t LastComboCount = 0;
    std::uint32_t LastRunExtra = 0;
    int HasLastRun = 0;
    // 3: the last commit raised BestComboEver; 4: it raised BestScore.
    int NewRecordFlags[kRecordFlags] = {};
    int LastComboStarted = 0;
};
