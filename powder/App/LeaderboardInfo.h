#pragma once

#include "coreengine/Templates/DynArray.h"

#include <cstdint>

// One row of the leaderboard catalogue: the board's id, the event it belongs to (-1 for the global
// boards) and the board's name on the online service. A fresh row has every id -1 and an empty name.
struct LBInfo
{
    static constexpr int kNameLength = 256;

    std::int32_t nId = -1;
    std::int32_t nPart = -1;
    std::int32_t nStage = -1;
    std::int32_t nEvent = -1;
    wchar_t szName[kNameLength] = {};
};

// The catalogue: the three global boards ("Total Views", "Total Stunts", "Best Combo Ever", ids 1 to
// 3) made on its first use, then one board per event in the order the events are first asked for
// (the catalogue load registers every event), with id = row index + 1. Rows are only ever appended
// while the game runs, so ids stay fixed for the run.
extern DynArray<LBInfo> gLeaderboardInfos;

// Appends the three global rows.
void InitLeaderboardInfos();
// Row [index]; a fresh row past the end (the table does not grow).
LBInfo GetLeaderboardInfo(int nIndex);
// The event's row, appended when the event has none (names compare without regard to case).
LBInfo FindLeaderboardInfo(int nPart, int nStage, int nEvent);
// The event's row index; -1 when the table cannot grow.
int FindLeaderboardIndex(int nPart, int nStage, int nEvent);
// "Part %d - Stage %d - Event %d" with 1-based numbers.
void FormatEventLeaderboardName(wchar_t (&szOut)[LBInfo::kNameLength], int nPart, int nStage, int nEvent);
// Empties the catalogue, for tests that need the ids of a fresh run.
void ClearLeaderboardInfos();
