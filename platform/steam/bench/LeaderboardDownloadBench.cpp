// Downloads of a 100,000-entry board from the local service, request to result (the request, the
// pump that delivers it and reading every row), against the same queries on a plain SQLite
// connection to the same database file; the two alternate in one run and their medians are compared.
// Goals: at most 5 ms, and within 1.5 times the plain queries, for the global top 100, the ten around
// the user and the user with 50 friends.
#include "platform/steam/LocalServiceConfig.h"
#include "platform/steam/SteamAPI.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kEntries = 100000;
constexpr int kFriends = 50;
// The user's rank: the middle of the board.
constexpr int kUserRank = kEntries / 2;
constexpr double kGoalRatio = 1.5;
constexpr double kGoalMilliseconds = 5.0;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Users 1..kEntries with scores kEntries..1 (user n at rank n), the first user's 50 friends spread
// over the board, in one transaction.
bool Seed(const std::string& path, std::int64_t& board)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return false;
    bool ok = Exec(db, "BEGIN") &&
              Exec(db, "INSERT INTO leaderboards(name, sort_method, display_type) VALUES('Bench', 2, 1)");
    board = sqlite3_last_insert_rowid(db);
    sqlite3_stmt* user = nullptr;
    sqlite3_stmt* entry = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO users(account_id, name) VALUES(?, ?)", -1, &user, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO board_entries(board_id, user_id, score, sort_key, stamp, details, ugc)"
                       " VALUES(?, ?, ?, ?, ?, zeroblob(32), 0)",
                       -1, &entry, nullptr);
    for (int n = 2; ok && n <= kEntries; ++n)
    {
        const std::string name = "B" + std::to_string(n);
        sqlite3_bind_int64(user, 1, n);
        sqlite3_bind_text(user, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(user) == SQLITE_DONE;
        sqlite3_reset(user);
    }
    for (int n = 1; ok && n <= kEntries; ++n)
    {
        // The first user sits in the middle of the board.
        const int rank = n == 1 ? kUserRank : (n <= kUserRank ? n - 1 : n);
        const int score = kEntries - rank + 1;
        sqlite3_bind_int64(entry, 1, board);
        sqlite3_bind_int64(entry, 2, n);
        sqlite3_bind_int64(entry, 3, score);
        sqlite3_bind_int64(entry, 4, -score);
        sqlite3_bind_int64(entry, 5, n);
        ok = sqlite3_step(entry) == SQLITE_DONE;
        sqlite3_reset(entry);
    }
    for (int f = 1; ok && f <= kFriends; ++f)
    {
        const std::string sql = "INSERT INTO friends VALUES(1, " + std::to_string(f * (kEntries / kFriends)) +
                                "), (" + std::to_string(f * (kEntries / kFriends)) + ", 1)";
        ok = Exec(db, sql.c_str());
    }
    sqlite3_finalize(user);
    sqlite3_finalize(entry);
    ok = ok && Exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// The same statements the service's store runs, on a plain connection.
struct CPlainQueries
{
    explicit CPlainQueries(const std::string& path)
    {
        sqlite3_open(path.c_str(), &db);
        sqlite3_prepare_v2(
            db,
            "SELECT user_id, score, details, ugc FROM board_entries WHERE board_id = ? ORDER BY"
            " sort_key, stamp LIMIT ? OFFSET ?",
            -1, &range, nullptr);
        sqlite3_prepare_v2(
            db,
            "SELECT e.user_id, (SELECT COUNT(*) FROM board_entries o WHERE o.board_id = e.board_id"
            " AND (o.sort_key < e.sort_key OR (o.sort_key = e.sort_key AND o.stamp < e.stamp))) + 1,"
            " e.score, e.details, e.ugc FROM board_entries e WHERE e.board_id = ? AND e.user_id = ?",
            -1, &rank, nullptr);
        sqlite3_prepare_v2(db, "SELECT friend_id FROM friends WHERE user_id = ? ORDER BY friend_id", -1,
                           &friends, nullptr);
    }
    ~CPlainQueries()
    {
        sqlite3_finalize(range);
        sqlite3_finalize(rank);
        sqlite3_finalize(friends);
        sqlite3_close(db);
    }
    // Every column the query selects is read, as a caller of the bare query would.
    int Rows(sqlite3_stmt* statement)
    {
        int n = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, 1));
            benchmark::DoNotOptimize(sqlite3_column_blob(statement, 2));
            benchmark::DoNotOptimize(sqlite3_column_bytes(statement, 2));
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, 3));
            ++n;
        }
        sqlite3_reset(statement);
        return n;
    }
    int Range(std::int64_t board, int first, int count)
    {
        sqlite3_bind_int64(range, 1, board);
        sqlite3_bind_int64(range, 2, count);
        sqlite3_bind_int64(range, 3, first - 1);
        return Rows(range);
    }
    std::int64_t Rank(std::int64_t board, std::int64_t user)
    {
        sqlite3_bind_int64(rank, 1, board);
        sqlite3_bind_int64(rank, 2, user);
        const std::int64_t found = sqlite3_step(rank) == SQLITE_ROW ? sqlite3_column_int64(rank, 1) : 0;
        sqlite3_reset(rank);
        return found;
    }
    int Around(std::int64_t board) { return Range(board, static_cast<int>(Rank(board, 1)) - 4, 10); }
    int Friends(std::int64_t board)
    {
        std::vector<std::int64_t> accounts;
        sqlite3_bind_int64(friends, 1, 1);
        while (sqlite3_step(friends) == SQLITE_ROW)
            accounts.push_back(sqlite3_column_int64(friends, 0));
        sqlite3_reset(friends);
        accounts.push_back(1);
        int n = 0;
        for (std::int64_t account : accounts)
            n += Rank(board, account) > 0 ? 1 : 0;
        return n;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* range = nullptr;
    sqlite3_stmt* rank = nullptr;
    sqlite3_stmt* friends = nullptr;
};

class CDownloadWaiter
{
public:
    void Set(SteamAPICall_t call) { m_Result.Set(call, this, &CDownloadWaiter::OnDownloaded); }
    LeaderboardScoresDownloaded_t result{};
    bool bDone = false;

private:
    void OnDownloaded(LeaderboardScoresDownloaded_t* pResult, bool)
    {
        result = *pResult;
        bDone = true;
    }
    CCallResult<CDownloadWaiter, LeaderboardScoresDownloaded_t> m_Result;
};

// One download, request to the last row read; the row count.
int ServiceDownload(SteamLeaderboard_t board, ELeaderboardDataRequest kind, int start, int end)
{
    CDownloadWaiter waiter;
    waiter.Set(SteamUserStats()->DownloadLeaderboardEntries(board, kind, start, end));
    SteamAPI_RunCallbacks();
    int32 details[8];
    LeaderboardEntry_t entry;
    for (int i = 0; waiter.bDone && i < waiter.result.m_cEntryCount; ++i)
        SteamUserStats()->GetDownloadedLeaderboardEntry(waiter.result.m_hSteamLeaderboardEntries, i, &entry,
                                                        details, 8);
    return waiter.bDone ? waiter.result.m_cEntryCount : -1;
}

void BM_BoardDownloadsAgainstPlainSQLite(benchmark::State& state)
{
    const auto kind = static_cast<ELeaderboardDataRequest>(state.range(0));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("re-board-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    TLocalServiceConfig config;
    config.root = (folder / "online").string();
    SetLocalServiceConfig(&config);
    std::int64_t board = 0;
    if (!SteamAPI_Init() || !Seed(config.root + "/online.db", board))
    {
        state.SkipWithError("the local online service or its board cannot be had");
        SteamAPI_Shutdown();
        return;
    }
    CPlainQueries plain(config.root + "/online.db");
    const auto handle = static_cast<SteamLeaderboard_t>(board);
    std::vector<double> service;
    std::vector<double> bare;
    int rows = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        rows = ServiceDownload(handle, kind, kind == k_ELeaderboardDataRequestGlobal ? 1 : -4,
                               kind == k_ELeaderboardDataRequestGlobal ? 100 : 5);
        service.push_back(MillisecondsSince(start));
        start = std::chrono::steady_clock::now();
        const int plainRows = kind == k_ELeaderboardDataRequestGlobal             ? plain.Range(board, 1, 100)
                              : kind == k_ELeaderboardDataRequestGlobalAroundUser ? plain.Around(board)
                                                                                  : plain.Friends(board);
        bare.push_back(MillisecondsSince(start));
        if (plainRows != rows)
            state.SkipWithError("the service and the plain queries disagree");
    }
    const double serviceMedian = Median(service);
    const double bareMedian = Median(bare);
    const double ratio = bareMedian > 0.0 ? serviceMedian / bareMedian : 0.0;
    state.counters["rows"] = rows;
    state.counters["service_p50_ms"] = serviceMedian;
    state.counters["sqlite_p50_ms"] = bareMedian;
    state.counters["service_over_sqlite"] = ratio;
    const char* names[] = {"global top 100", "around the user", "user and 50 friends"};
    std::printf(
        "%s of %d entries: service %.3f ms, plain SQLite %.3f ms (medians): %.2fx; goals at most %.1f ms "
        "and %.1fx: %s\n",
        names[state.range(0)], kEntries, serviceMedian, bareMedian, ratio, kGoalMilliseconds, kGoalRatio,
        serviceMedian <= kGoalMilliseconds && ratio <= kGoalRatio ? "met" : "missed");
    SteamAPI_Shutdown();
    SetLocalServiceConfig(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BoardDownloadsAgainstPlainSQLite)
    ->Arg(k_ELeaderboardDataRequestGlobal)
    ->Arg(k_ELeaderboardDataRequestGlobalAroundUser)
    ->Arg(k_ELeaderboardDataRequestFriends)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200);

} // namespace

BENCHMARK_MAIN();
