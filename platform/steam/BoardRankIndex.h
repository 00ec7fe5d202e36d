#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class COnlineDatabase;

// The order of a board's entries kept in memory, so that a rank is a binary search rather than a
// count over every entry ahead (a count of 50,000 index rows takes milliseconds). A board's order is
// read once and read again whenever the database has changed since: by this connection (its change
// count) or by another process sharing the file (SQLite's data version).
class CBoardRankIndex
{
public:
    struct TPlace
    {
        std::int64_t sortKey = 0;
        std::int64_t stamp = 0;
        std::uint32_t userId = 0;
    };

    // The 1-based rank of the entry with that sort key and stamp, or nothing when it is not on the board.
    std::optional<std::int64_t> RankOf(COnlineDatabase& database, std::int64_t boardId, std::int64_t sortKey,
                                       std::int64_t stamp);
    // How many entries the board has.
    std::int64_t CountOf(COnlineDatabase& database, std::int64_t boardId)
    {
        return static_cast<std::int64_t>(Order(database, boardId).size());
    }
    // The users at ranks [first, last] in rank order (clipped to the board).
    std::vector<std::uint32_t> UsersAt(COnlineDatabase& database, std::int64_t boardId, std::int64_t first,
                                       std::int64_t last);

    // Drops every order read (after a rollback, whose undoing the change count does not see).
    void Forget() { m_Orders.clear(); }

private:
    const std::vector<TPlace>& Order(COnlineDatabase& database, std::int64_t boardId);

    std::unordered_map<std::int64_t, std::vector<TPlace>> m_Orders;
    std::int64_t m_nDataVersion = -1;
    std::int64_t m_nChanges = -1;
};
