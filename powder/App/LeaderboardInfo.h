#pragma once

#include <cstdint>

// One row of the leaderboard catalogue: the board's id and the event it belongs to (-1 for the
// global boards). A fresh row has every id -1 and an empty name.
struct LBInfo
{
    static constexpr int kNameLength = 256;

    std::int32_t nId = -1;
    std::int32_t nPart = -1;
    std::int32_t nStage = -1;
    std::int32_t nEvent = -1;
    wchar_t szName[kNameLength] = {};
};

// A row naming the event, without an id.
inline LBInfo EventBoardRow(int nPart, int nStage, int nEvent)
{
    LBInfo row;
    row.nPart = nPart;
    row.nStage = nStage;
    row.nEvent = nEvent;
    return row;
}

// The event's leaderboard row, registered first when the event has none. The online services keep
// the catalogue; without them the row names the event and has no id.
LBInfo FindLeaderboardInfo(int nPart, int nStage, int nEvent);
