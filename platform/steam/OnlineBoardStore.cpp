#include "platform/steam/OnlineStore.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <span>

namespace
{

constexpr int kAscending = 1;

std::vector<unsigned char> PackDetails(const std::vector<std::int32_t>& details)
{
    std::vector<unsigned char> bytes(details.size() * 4);
    for (std::size_t i = 0; i < details.size(); ++i)
    {
        const auto value = static_cast<std::uint32_t>(details[i]);
        for (std::size_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<unsigned char>(value >> (8 * b));
    }
    return bytes;
}

TOnlineBoard BoardFromRow(const CSqlStatement& row)
{
    return TOnlineBoard{row.ColumnInt(0), row.ColumnText(1), static_cast<int>(row.ColumnInt(2)),
                        static_cast<int>(row.ColumnInt(3))};
}

std::int32_t ClampRank(std::int64_t rank)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(rank, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

CBoardDetails CBoardDetails::FromBytes(std::span<const unsigned char> bytes)
{
    CBoardDetails details;
    details.m_nCount = std::min(bytes.size() / 4, kMaxBoardDetails);
    if constexpr (std::endian::native == std::endian::little)
    {
        if (details.m_nCount > 0)
            std::memcpy(details.m_Values.data(), bytes.data(), details.m_nCount * 4);
        return details;
    }
    for (std::size_t i = 0; i < details.m_nCount; ++i)
    {
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < 4; ++b)
            value |= static_cast<std::uint32_t>(bytes[i * 4 + b]) << (8 * b);
        details.m_Values[i] = static_cast<std::int32_t>(value);
    }
    return details;
}

std::optional<TOnlineBoard> COnlineStore::FindOrCreateBoard(const std::string& name, int sortMethod,
                                                            int displayType)
{
    if (name.empty() || name.size() > kMaxBoardName || name.find('\0') != std::string::npos)
        return std::nullopt;
    if (std::optional<TOnlineBoard> board = FindBoard(name))
        return board;
    // Another process may make the same board at the same moment: the name decides.
    m_Database.Prepare("INSERT OR IGNORE INTO leaderboards(name, sort_method, display_type) VALUES(?, ?, ?)")
        .Bind(1, name)
        .Bind(2, sortMethod == kAscending ? kAscending : 2)
        .Bind(3, displayType)
        .Run();
    return FindBoard(name);
}

std::optional<TOnlineBoard> COnlineStore::FindBoard(std::int64_t boardId)
{
    CSqlStatement find = m_Database.Prepare(
        "SELECT board_id, name, sort_method, display_type FROM leaderboards WHERE board_id = ?");
    if (find.Bind(1, boardId).Step())
        return BoardFromRow(find);
    return std::nullopt;
}

std::optional<TOnlineBoard> COnlineStore::FindBoard(const std::string& name)
{
    CSqlStatement find = m_Database.Prepare(
        "SELECT board_id, name, sort_method, display_type FROM leaderboards WHERE name = ?");
    if (find.Bind(1, name).Step())
        return BoardFromRow(find);
    return std::nullopt;
}

std::vector<TOnlineBoard> COnlineStore::ListBoards()
{
    std::vector<TOnlineBoard> boards;
    CSqlStatement list = m_Database.Prepare(
        "SELECT board_id, name, sort_method, display_type FROM leaderboards ORDER BY board_id");
    while (list.Step())
        boards.push_back(BoardFromRow(list));
    return boards;
}

std::int64_t COnlineStore::CountEntries(std::int64_t boardId)
{
    CSqlStatement count = m_Database.Prepare("SELECT COUNT(*) FROM board_entries WHERE board_id = ?");
    return count.Bind(1, boardId).Step() ? count.ColumnInt(0) : 0;
}

std::optional<TBoardEntry> COnlineStore::EntryWithRank(std::int64_t boardId, std::uint32_t accountId)
{
    std::int64_t sortKey = 0;
    std::int64_t stamp = 0;
    TBoardEntry entry;
    {
        CSqlStatement find = m_Database.Prepare("SELECT user_id, score, details, ugc, sort_key, stamp FROM"
                                                " board_entries WHERE board_id = ? AND user_id = ?");
        if (!find.Bind(1, boardId).Bind(2, accountId).Step())
            return std::nullopt;
        entry = TBoardEntry{
            static_cast<std::uint32_t>(find.ColumnInt(0)), 0, static_cast<std::int32_t>(find.ColumnInt(1)),
            CBoardDetails::FromBytes(find.ColumnBlobView(2)), static_cast<std::uint64_t>(find.ColumnInt(3))};
        sortKey = find.ColumnInt(4);
        stamp = find.ColumnInt(5);
    }
    const std::optional<std::int64_t> rank = m_Ranks.RankOf(m_Database, boardId, sortKey, stamp);
    if (!rank)
        return std::nullopt;
    entry.rank = ClampRank(*rank);
    return entry;
}

std::optional<TBoardEntry> COnlineStore::FindEntry(std::int64_t boardId, std::uint32_t accountId)
{
    return EntryWithRank(boardId, accountId);
}

std::optional<TScoreChange> COnlineStore::UploadScore(std::int64_t boardId, std::uint32_t accountId,
                                                      std::int32_t score,
                                                      const std::vector<std::int32_t>& details, bool bForce)
{
    const std::optional<TOnlineBoard> board = FindBoard(boardId);
    if (!board || details.size() > kMaxDetails || !FindUser(accountId) || !m_Database.Begin())
        return std::nullopt;
    TScoreChange change;
    const std::optional<TBoardEntry> before = EntryWithRank(boardId, accountId);
    change.previousRank = before ? before->rank : 0;
    const bool bBetter =
        !before || (board->sortMethod == kAscending ? score < before->score : score > before->score);
    change.bChanged = bForce || bBetter;
    if (change.bChanged)
    {
        const std::int64_t sortKey =
            board->sortMethod == kAscending ? score : -static_cast<std::int64_t>(score);
        const std::vector<unsigned char> packed = PackDetails(details);
        const bool stored =
            m_Database
                .Prepare(
                    "INSERT OR REPLACE INTO board_entries(board_id, user_id, score, sort_key, stamp, details,"
                    " ugc) VALUES(?1, ?2, ?3, ?4, COALESCE((SELECT MAX(stamp) FROM board_entries), 0) + 1,"
                    " ?5, 0)")
                .Bind(1, boardId)
                .Bind(2, accountId)
                .Bind(3, score)
                .Bind(4, sortKey)
                .BindBlob(5, packed.data(), packed.size())
                .Run();
        if (!stored)
        {
            RollBackBoards();
            return std::nullopt;
        }
    }
    const std::optional<TBoardEntry> after = EntryWithRank(boardId, accountId);
    change.newRank = after ? after->rank : 0;
    if (m_Database.Commit())
        return change;
    RollBackBoards();
    return std::nullopt;
}

void COnlineStore::RollBackBoards()
{
    m_Database.Rollback();
    // The order may have been read inside the transaction, with rows that are gone now.
    m_Ranks.Forget();
}

bool COnlineStore::AttachFile(std::int64_t boardId, std::uint32_t accountId, std::uint64_t ugc)
{
    CSqlStatement attach =
        m_Database.Prepare("UPDATE board_entries SET ugc = ? WHERE board_id = ? AND user_id = ?");
    if (!attach.Bind(1, static_cast<std::int64_t>(ugc)).Bind(2, boardId).Bind(3, accountId).Run())
        return false;
    return FindEntry(boardId, accountId).has_value();
}

std::vector<TBoardEntry> COnlineStore::ReadEntries(CSqlStatement& rows, std::int64_t firstRank,
                                                   std::size_t expected)
{
    std::vector<TBoardEntry> entries;
    entries.reserve(expected);
    for (std::int64_t rank = firstRank; rows.Step(); ++rank)
        entries.push_back(TBoardEntry{static_cast<std::uint32_t>(rows.ColumnInt(0)), ClampRank(rank),
                                      static_cast<std::int32_t>(rows.ColumnInt(1)),
                                      CBoardDetails::FromBytes(rows.ColumnBlobView(2)),
                                      static_cast<std::uint64_t>(rows.ColumnInt(3))});
    return entries;
}

std::vector<TBoardEntry> COnlineStore::ListEntries(std::int64_t boardId, std::int64_t first,
                                                   std::int64_t last)
{
    first = std::max<std::int64_t>(first, 1);
    if (last < first)
        return {};
    CSqlStatement rows = m_Database.Prepare(
        "SELECT user_id, score, details, ugc FROM board_entries WHERE board_id = ? ORDER BY sort_key, stamp"
        " LIMIT ? OFFSET ?");
    rows.Bind(1, boardId).Bind(2, last - first + 1).Bind(3, first - 1);
    // The page asked for, not more than the largest page a download gives.
    constexpr std::int64_t kLargestPage = 1024;
    return ReadEntries(rows, first, static_cast<std::size_t>(std::min(last - first + 1, kLargestPage)));
}

std::vector<TBoardEntry> COnlineStore::ListEntriesAround(std::int64_t boardId, std::uint32_t accountId,
                                                         std::int64_t before, std::int64_t after)
{
    const std::optional<TBoardEntry> own = EntryWithRank(boardId, accountId);
    if (!own || before > after)
        return {};
    const std::int64_t wanted = after - before + 1;
    const std::int64_t total = m_Ranks.CountOf(m_Database, boardId);
    std::int64_t first = std::max<std::int64_t>(1, own->rank + before);
    if (first + wanted - 1 > total)
        first = std::max<std::int64_t>(1, total - wanted + 1);
    const std::int64_t last = std::min(total, first + wanted - 1);
    // Deep in the board, the entries are looked up one by one from the ranks kept in memory rather
    // than counted off from the top.
    std::vector<TBoardEntry> entries;
    for (std::uint32_t user : m_Ranks.UsersAt(m_Database, boardId, first, last))
    {
        std::optional<TBoardEntry> entry = EntryWithRank(boardId, user);
        if (!entry)
            return ListEntries(boardId, first, last);
        entries.push_back(std::move(*entry));
    }
    return entries;
}

std::vector<TBoardEntry> COnlineStore::ListFriendEntries(std::int64_t boardId, std::uint32_t accountId)
{
    std::vector<TBoardEntry> entries;
    std::vector<std::uint32_t> accounts = ListFriends(accountId);
    accounts.push_back(accountId);
    for (std::uint32_t account : accounts)
        if (std::optional<TBoardEntry> entry = EntryWithRank(boardId, account))
            entries.push_back(std::move(*entry));
    std::sort(entries.begin(), entries.end(),
              [](const TBoardEntry& a, const TBoardEntry& b) { return a.rank < b.rank; });
    return entries;
}
