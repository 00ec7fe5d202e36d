#pragma once

// The leaderboard reader: it turns the user manager's asynchronous board reads into a table of up to
// 100 rows for the DrobbleTV panel and the leaderboards screen. Callers say which board, which filter
// and which window start they want and read the rows back; a read goes out once the selection has
// been stable for a second, so paging and switching boards quickly does not flood the service. On the
// way it keeps the player's own rank, score, level CRC and clip of the board in the profile, which
// clip sharing decides its uploads by. Main thread only; the menu manager updates it every frame.

#include <cstdint>

inline constexpr std::uint32_t kReaderFilterFriends = 0;
inline constexpr std::uint32_t kReaderFilterMyScore = 1;
inline constexpr std::uint32_t kReaderFilterWorld = 2;
inline constexpr std::uint32_t kReaderFilterNone = 3;
inline constexpr int kReaderMaxRows = 100;
inline constexpr std::uint64_t kReaderNoClip = ~std::uint64_t{0};

struct TLeaderboardRow
{
    char szName[17] = {};
    std::int32_t nRank = 0;
    std::int32_t nScore = 0;
    std::int32_t nColumn1 = 0;
    std::int32_t nColumn2 = 0;
    std::int32_t nColumn4 = 0;
    std::int32_t nColumn3 = 0;
    std::uint32_t dwReserved = 0;
    // Column 32.
    std::uint64_t qwClip = 0;
    // Column 5: the level CRC the result was played on.
    std::int32_t nLevelCRC = 0;
    std::uint32_t dwReserved2 = 0;
    std::uint64_t qwUserId = 0;
};

class CLeaderboardReader
{
public:
    CLeaderboardReader() = default;

    void SetBoard(int nIndex);
    // The event's board (part, stage and event indices).
    void SetEventBoard(int nPart, int nStage, int nEvent);
    void SetFilter(std::uint32_t dwFilter);
    // Asks for the rows from the rank on: without a pending selection change they are read on the
    // next updates.
    void RequestWindow(std::int32_t nRank);
    int IsWindowRequested() const { return m_nStartRank != -1 ? 1 : 0; }
    // Empties the rows; without bKeepSelection also forgets the board and filter.
    void Reset(int bKeepSelection);
    // The shown rows are those wanted and nothing is pending.
    int IsIdle() const;
    // Row i has a clip of the current level that can be watched.
    int RowHasWatchableClip(int i) const;
    // Row i's clip under the same conditions, else kReaderNoClip.
    std::uint64_t GetRowClip(int i) const;
    // Every frame: the delayed request, then the results.
    void Update();

    // How many of the selected board's stage's first n events are playable (not training); 0 for a
    // global board or out of range.
    int CountPlayableEventsBefore(int n) const;
    // The index of the selected board's stage's (n+1)-th playable event; 0 when there is none.
    int FindNthPlayableEvent(int n) const;

    // For the panel and the screen.
    int GetRowCount() const { return static_cast<int>(m_dwRowCount); }
    const TLeaderboardRow& GetRow(int i) const { return m_aRows[i]; }
    int AreRowsValid() const { return m_bRowsValid; }
    std::int32_t GetMyRank() const { return m_nMyRank; }
    std::int32_t GetMyScore() const { return m_nMyScore; }
    std::int32_t GetMyRow() const { return m_nMyRow; }
    std::uint32_t GetTotal() const { return m_dwTotal; }
    std::uint32_t GetWantedFilter() const { return m_dwWantedFilter; }
    int GetWantedBoard() const { return m_nWantedBoard; }
    int GetShownBoard() const { return m_nShownBoard; }
    int IsBusy() const { return m_bBusy; }
    int NeedsRead() const { return m_bNeedRead; }
    int HasFailed() const { return m_bFailed; }
    int IsActive() const { return m_bActive; }
    // The shown window of ranks, [start, end).
    std::uint32_t GetWindowStart() const { return m_dwShownStart; }
    std::uint32_t GetWindowEnd() const { return m_dwShownEnd; }
    // The read around the player (My Score) has come back.
    int IsLookupDone() const { return m_bLookupDone; }
    // The player's own entry was among the rows of the lookup.
    int IsMyRowFound() const { return m_bMyRowFound; }
    float GetDelay() const { return m_fDelay; }

private:
    void ForgetOwnEntry();
    // Signed out: empty and waiting. Otherwise follows a user change; 0 when signed out.
    int CheckUser();
    void Request();
    void FetchResults();
    void IssueLookup(std::uint32_t dwBoardId);
    void IssueRead(std::uint32_t dwBoardId);
    void TakeLookup();
    void StoreOwnEntry(const TLeaderboardRow* pRow) const;

    std::uint64_t m_qwLocalUser = 0;
    std::uint32_t m_dwWantedFilter = kReaderFilterNone;
    std::int32_t m_nWantedBoard = -1;
    std::uint32_t m_dwShownStart = 0;
    std::uint32_t m_dwShownEnd = 0;
    std::uint32_t m_dwTotal = 0;
    std::uint32_t m_dwIssuedFilter = kReaderFilterNone;
    std::int32_t m_nIssuedBoard = -1;
    std::int32_t m_nStartRank = -1;
    float m_fDelay = 0.0f;
    std::uint32_t m_dwTotalAtLookup = 0;
    std::int32_t m_nMyRank = -1;
    std::int32_t m_nMyScore = -1;
    std::int32_t m_nMyRow = -1;
    int m_bRowsValid = 0;
    std::uint32_t m_dwRowCount = 0;
    TLeaderboardRow m_aRows[kReaderMaxRows + 1] = {};
    std::int32_t m_nShownBoard = -1;
    std::uint32_t m_dwShownFilter = kReaderFilterNone;
    int m_bNeedLookup = 0;
    int m_bNeedRead = 0;
    int m_bBusy = 0;
    int m_bLookupDone = 0;
    int m_bMyRowFound = 0;
    int m_bFailed = 0;
    int m_bActive = 0;
};
