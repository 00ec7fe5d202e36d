/*
 * Lays a leaderboard read out in one block of memory, with the pointers between header, view, rows
 * and columns all leading into that block. SizeFor adds up the same rounded pieces that Build then
 * places one after another, so the two must change together. The block object owns the memory and
 * uses it again for the next Build, so callers must not free what they get.
 */
#include "powder/App/StatsReadResults.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

constexpr std::size_t kAlignment = alignof(std::max_align_t);

std::size_t Aligned(std::size_t size)
{
    // Rounds up to a multiple: with an alignment of 16, 20 becomes 32, while 16 and 0 stay as they
    // are.
    return (size + kAlignment - 1) / kAlignment * kAlignment;
}

} // namespace

void CStatsReadBlock::TFree::operator()(void* p) const
{
    std::free(p);
}

std::size_t CStatsReadBlock::SizeFor(const std::vector<TStatsRowValues>& rows)
{
    std::size_t size = Aligned(sizeof(TStatsReadResults)) + Aligned(sizeof(TStatsReadView)) +
                       Aligned(sizeof(TStatsReadRow) * rows.size());
    for (const TStatsRowValues& row : rows)
        size += Aligned(sizeof(TStatsReadColumn) * row.columns.size());
    return size;
}

TStatsReadResults* CStatsReadBlock::Build(std::uint32_t dwViewId, std::uint32_t dwTotalRows,
                                          const std::vector<TStatsRowValues>& rows, std::uint32_t* pSize)
{
    const std::size_t size = SizeFor(rows);
    if (size > m_nCapacity)
    {
        void* buffer = std::malloc(size);
        // The old buffer is still held here, so on failure the previous block stays valid.
        if (!buffer)
            return nullptr;
        m_pBuffer.reset(buffer);
        m_nCapacity = size;
    }
    auto* bytes = static_cast<unsigned char*>(m_pBuffer.get());
    std::memset(bytes, 0, m_nCapacity);
    std::size_t offset = 0;
    // Hands out the next piece without checking for room; the total from SizeFor is what keeps it
    // inside the buffer.
    const auto place = [&](std::size_t length)
    {
        void* at = bytes + offset;
        offset += Aligned(length);
        return at;
    };
    auto* results = new (place(sizeof(TStatsReadResults))) TStatsReadResults{};
    auto* view = new (place(sizeof(TStatsReadView))) TStatsReadView{};
    auto* rowBlock = static_cast<TStatsReadRow*>(place(sizeof(TStatsReadRow) * rows.size()));
    results->dwViewCount = 1;
    results->pViews = view;
    view->dwViewId = dwViewId;
    view->dwTotalRows = dwTotalRows;
    view->dwRowCount = static_cast<std::uint32_t>(rows.size());
    // With no rows, rowBlock would point just past the pieces placed, so null is given instead.
    view->pRows = rows.empty() ? nullptr : rowBlock;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const TStatsRowValues& values = rows[i];
        auto* row = new (rowBlock + i) TStatsReadRow{};
        row->qwUserId = values.qwUserId;
        row->dwRank = values.dwRank;
        row->nRating = values.nRating;
        // The name is copied into the row, so the caller's text need not outlive this call.
        CopyNameCut(row->szName, sizeof row->szName, values.pszName);
        row->dwColumnCount = static_cast<std::uint32_t>(values.columns.size());
        auto* columns =
            static_cast<TStatsReadColumn*>(place(sizeof(TStatsReadColumn) * values.columns.size()));
        for (std::size_t c = 0; c < values.columns.size(); ++c)
            new (columns + c) TStatsReadColumn(values.columns[c]);
        row->pColumns = values.columns.empty() ? nullptr : columns;
    }
    // The size of this block, which can be less than the buffer's capacity.
    if (pSize)
        *pSize = static_cast<std::uint32_t>(size);
    return results;
}

void CopyNameCut(char* pszOut, std::size_t capacity, const char* pszName)
{
    if (!pszOut || capacity == 0)
        return;
    const std::size_t length = pszName ? std::strlen(pszName) : 0;
    // One byte is kept for the terminator. With a capacity of 16, 14 ASCII letters and a
    // three-byte character make 17 bytes: the cut starts at 15, inside the character, and moves
    // back to 14. A null name gives an empty string.
    std::size_t cut = length < capacity ? length : capacity - 1;
    // Back up over continuation bytes (10xxxxxx) so that the cut falls before a character's lead.
    if (cut < length)
    {
        while (cut > 0 && (static_cast<unsigned char>(pszName[cut]) & 0xC0) == 0x80)
            --cut;
    }
    if (cut > 0)
        std::memcpy(pszOut, pszName, cut);
    pszOut[cut] = '\0';
}
