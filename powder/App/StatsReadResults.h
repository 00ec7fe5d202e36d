#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A leaderboard read as the user manager hands it out: one contiguous block laid out as the
// header, its one view, the view's rows, then each row's columns. Its size comes from the real
// structures (pointers are 64-bit here).
struct TStatsReadColumn
{
    std::uint16_t wColumnId;
    // Always 2: a 64-bit integer.
    std::uint8_t bType;
    std::int64_t nValue;
};

struct TStatsReadRow
{
    std::uint64_t qwUserId;
    std::uint32_t dwRank;
    std::int64_t nRating;
    char szName[16];
    std::uint32_t dwColumnCount;
    TStatsReadColumn* pColumns;
};

struct TStatsReadView
{
    std::uint32_t dwViewId;
    std::uint32_t dwTotalRows;
    std::uint32_t dwRowCount;
    TStatsReadRow* pRows;
};

struct TStatsReadResults
{
    // Always 1.
    std::uint32_t dwViewCount;
    TStatsReadView* pViews;
};

// One row to put in a block.
struct TStatsRowValues
{
    std::uint64_t qwUserId = 0;
    std::uint32_t dwRank = 0;
    std::int64_t nRating = 0;
    // Cut to 15 bytes on a character boundary.
    const char* pszName = "";
    std::vector<TStatsReadColumn> columns;
};

// The buffer a block lives in: it grows when a larger block is needed and never shrinks, and is
// zeroed over its whole length for each block, so the previous block becomes invalid.
class CStatsReadBlock
{
public:
    // The block for one view; its size into *pSize.
    TStatsReadResults* Build(std::uint32_t dwViewId, std::uint32_t dwTotalRows,
                             const std::vector<TStatsRowValues>& rows, std::uint32_t* pSize);
    static std::size_t SizeFor(const std::vector<TStatsRowValues>& rows);

private:
    struct TFree
    {
        void operator()(void* p) const;
    };
    std::unique_ptr<void, TFree> m_pBuffer;
    std::size_t m_nCapacity = 0;
};

// Copies a name into a fixed field, cut on a UTF-8 character boundary so that no character is split.
void CopyNameCut(char* pszOut, std::size_t capacity, const char* pszName);
