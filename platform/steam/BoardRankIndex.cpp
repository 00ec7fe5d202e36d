#include "platform/steam/BoardRankIndex.h"

#include "platform/steam/OnlineDatabase.h"

#include <algorithm>

namespace
{
bool Before(const CBoardRankIndex::TPlace& a, const CBoardRankIndex::TPlace& b)
{
    return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.stamp < b.stamp;
}
} // namespace

const std::vector<CBoardRankIndex::TPlace>& CBoardRankIndex::Order(COnlineDatabase& database,
                                                                   std::int64_t boardId)
{
    const std::int64_t version = database.DataVersion();
    const std::int64_t changes = database.ChangeCount();
    if (version != m_nDataVersion || changes != m_nChanges)
    {
        m_Orders.clear();
        m_nDataVersion = version;
        m_nChanges = changes;
    }
    auto found = m_Orders.find(boardId);
    if (found != m_Orders.end())
        return found->second;
    std::vector<TPlace>& order = m_Orders[boardId];
    CSqlStatement rows = database.Prepare(
        "SELECT sort_key, stamp, user_id FROM board_entries WHERE board_id = ? ORDER BY sort_key, stamp");
    rows.Bind(1, boardId);
    while (rows.Step())
        order.push_back(
            TPlace{rows.ColumnInt(0), rows.ColumnInt(1), static_cast<std::uint32_t>(rows.ColumnInt(2))});
    // A read that failed part way must not stand for the board's order.
    if (!rows.Done())
    {
        m_Orders.erase(boardId);
        static const std::vector<TPlace> kNone;
        return kNone;
    }
    return order;
}

std::optional<std::int64_t> CBoardRankIndex::RankOf(COnlineDatabase& database, std::int64_t boardId,
                                                    std::int64_t sortKey, std::int64_t stamp)
{
    const std::vector<TPlace>& order = Order(database, boardId);
    const TPlace wanted{sortKey, stamp, 0};
    const auto at = std::lower_bound(order.begin(), order.end(), wanted, Before);
    if (at == order.end() || at->sortKey != sortKey || at->stamp != stamp)
        return std::nullopt;
    return static_cast<std::int64_t>(at - order.begin()) + 1;
}

std::vector<std::uint32_t> CBoardRankIndex::UsersAt(COnlineDatabase& database, std::int64_t boardId,
                                                    std::int64_t first, std::int64_t last)
{
    const std::vector<TPlace>& order = Order(database, boardId);
    std::vector<std::uint32_t> users;
    first = std::max<std::int64_t>(first, 1);
    last = std::min<std::int64_t>(last, static_cast<std::int64_t>(order.size()));
    for (std::int64_t rank = first; rank <= last; ++rank)
        users.push_back(order[static_cast<std::size_t>(rank - 1)].userId);
    return users;
}
