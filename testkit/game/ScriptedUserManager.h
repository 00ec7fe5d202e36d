#pragma once

#include "powder/App/StatsReadResults.h"
#include "powder/App/UserManager.h"

#include <cstdint>
#include <string>
#include <vector>

// A user manager whose board reads are answered by the test: every read is recorded and started at
// once (997); the block handed out next is the one the test queued with Answer (or 997 while none is
// queued, 1627 when the test says the read failed). Signed in as user 7 unless told otherwise.
class CScriptedUserManager final : public IUserManager
{
public:
    struct TRead
    {
        std::string sKind;
        std::uint32_t dwBoard;
        std::uint32_t dwStartRank;
        std::uint32_t dwColumnCount;
    };

    int ReadStatsByRank(std::uint32_t dwBoard, std::uint32_t dwStartRank, std::uint32_t,
                        std::uint32_t dwColumns, const std::uint16_t*) override
    {
        m_Reads.push_back(TRead{"rank", dwBoard, dwStartRank, dwColumns});
        m_bReadOpen = 1;
        return 997;
    }
    int ReadStatsFriends(std::uint32_t dwBoard, std::uint32_t dwColumns, const std::uint16_t*) override
    {
        m_Reads.push_back(TRead{"friends", dwBoard, 0, dwColumns});
        m_bReadOpen = 1;
        return 997;
    }
    int ReadStatsAroundUser(std::uint32_t dwBoard, std::uint64_t, std::uint32_t dwColumns,
                            const std::uint16_t*) override
    {
        m_Reads.push_back(TRead{"around", dwBoard, 0, dwColumns});
        m_bReadOpen = 1;
        return 997;
    }
    // 1627 once after Fail; the queued block once; 997 while a read waits for its answer; else 12.
    int GetReadStatsResults(TStatsReadResults** ppResults, std::uint32_t* pSize) override
    {
        if (m_bFail)
        {
            m_bFail = 0;
            m_bReadOpen = 0;
            return 1627;
        }
        if (!m_bAnswerQueued)
            return m_bReadOpen ? 997 : 12;
        m_bAnswerQueued = 0;
        m_bReadOpen = 0;
        *ppResults = m_Block.Build(1, m_dwTotal, m_Rows, pSize);
        return 0;
    }
    std::uint64_t GetLocalUserId(int) override { return m_qwUser; }
    int IsSignedIn() const override { return m_bSignedIn; }
    void SetUserPresence(int nMode, int, int) override { m_Presence.push_back(nMode); }

    // The next GetReadStatsResults hands out these rows (total rows of the board as given).
    void Answer(std::vector<TStatsRowValues> rows, std::uint32_t dwTotal)
    {
        m_Rows = std::move(rows);
        m_dwTotal = dwTotal;
        m_bAnswerQueued = 1;
    }
    void Fail() { m_bFail = 1; }

    std::vector<TRead> m_Reads;
    // Every presence set, in order.
    std::vector<int> m_Presence;
    std::uint64_t m_qwUser = 7;
    int m_bSignedIn = 1;

private:
    CStatsReadBlock m_Block;
    std::vector<TStatsRowValues> m_Rows;
    std::uint32_t m_dwTotal = 0;
    int m_bAnswerQueued = 0;
    int m_bReadOpen = 0;
    int m_bFail = 0;
};

// A row of a board for the scripted manager: the user, its rank and score, the level CRC and clip.
inline TStatsRowValues BoardRow(std::uint64_t qwUser, std::uint32_t dwRank, std::int64_t nScore,
                                std::int64_t nLevelCRC = 0, std::int64_t nClip = 0,
                                const char* pszName = "Player")
{
    TStatsRowValues row;
    row.qwUserId = qwUser;
    row.dwRank = dwRank;
    row.nRating = nScore;
    row.pszName = pszName;
    row.columns = {TStatsReadColumn{5, 2, nLevelCRC}, TStatsReadColumn{32, 2, nClip}};
    return row;
}
