#pragma once

#include "platform/steam/SteamTypes.h"

#include <cstdint>

// One board of the game's catalogue as the client mirrors it.
struct TLeaderboardCatalogueEntry
{
    std::uint32_t dwId = 0;
    // The board's name, cut to 31 bytes.
    char szName[32] = {};
};

// The game's board catalogue as the client reads it: the game installs it (SetLeaderboardCatalogue)
// when it builds its catalogue; without one the client mirrors no board.
class ILeaderboardCatalogue
{
public:
    virtual int GetBoardCount() const = 0;
    // Row [index], 0 <= index < GetBoardCount().
    virtual TLeaderboardCatalogueEntry GetBoard(int nIndex) const = 0;

protected:
    ~ILeaderboardCatalogue() = default;
};

// The client's mirror of one board of the catalogue: its score and clip waiting for upload and its
// handle on the service.
struct TSteamLeaderboard
{
    static constexpr int kDetails = 8;
    static constexpr SteamLeaderboard_t kUnresolved = ~0ull;
    // A find for the board is in flight.
    static constexpr SteamLeaderboard_t kFinding = 0;

    std::uint32_t m_dwLeaderboardID = 0;
    // -1: none.
    std::int32_t m_nPendingScore = -1;
    // 0 or all ones: none.
    UGCHandle_t m_hPendingUGC = 0;
    SteamLeaderboard_t m_hSteamLeaderboard = kUnresolved;
    char m_szName[32] = {};
    std::int32_t m_nDetails[kDetails] = {};

    // A failed find, upload or attach is tried again after a wait that doubles with each failure in
    // a row (1 s, 2 s, 4 s ... at most 60 s); success starts over at 1 s.
    std::int64_t m_nRetryAtMs = 0;
    std::int64_t m_nRetryDelayMs = 0;

    bool IsResolved() const { return m_hSteamLeaderboard != kUnresolved && m_hSteamLeaderboard != kFinding; }
    bool HasPendingUGC() const { return m_hPendingUGC != 0 && m_hPendingUGC != k_UGCHandleInvalid; }
};

// One downloaded row: the service's entry and its eight details (6 and 7, the clip halves written
// at upload, are -1: the row's attached handle is what counts).
struct TLeaderboardDownloadRow
{
    LeaderboardEntry_t m_Entry;
    std::int32_t m_nDetails[TSteamLeaderboard::kDetails];
};

// The last download: handed out once when it finished.
struct TLeaderboardDownload
{
    static constexpr int kMaxRows = 100;

    std::uint32_t m_dwLeaderboardID;
    // Rows copied (0..100); -1 when the download failed.
    std::int32_t m_nRows;
    // The larger of the board's entry count when asked and the rows copied.
    std::uint32_t m_dwTotal;
    std::uint32_t m_dwReserved;
    TLeaderboardDownloadRow m_Rows[kMaxRows];
};
