// SetAchievement and StoreStats of the local service against the same INSERT OR REPLACE and commit on
// a plain SQLite connection (write-ahead log, full sync) in the same folder; the two alternate in one
// run and their medians are compared. Goal: within 1.2 times the plain connection.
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

constexpr double kGoalRatio = 1.2;
// The statement the service stores an unlock with.
constexpr char kStore[] =
    "INSERT OR REPLACE INTO achievements(user_id, api_name, achieved, unlock_time) VALUES(?1, ?2, ?3,"
    " CASE WHEN ?3 = 0 THEN 0 ELSE COALESCE((SELECT unlock_time FROM achievements WHERE user_id = ?1"
    " AND api_name = ?2 AND achieved = 1), ?4) END)";

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A plain connection with the same table.
struct CPlainDatabase
{
    explicit CPlainDatabase(const std::string& path)
    {
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(
            db,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
            "CREATE TABLE IF NOT EXISTS achievements(user_id INTEGER NOT NULL, api_name TEXT NOT NULL,"
            " achieved INTEGER NOT NULL, unlock_time INTEGER NOT NULL, PRIMARY KEY(user_id, api_name));",
            nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, kStore, -1, &store, nullptr);
        sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
        sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    }
    ~CPlainDatabase()
    {
        sqlite3_finalize(store);
        sqlite3_finalize(begin);
        sqlite3_finalize(commit);
        sqlite3_close(db);
    }
    bool Store(const char* name, std::int64_t now)
    {
        const auto run = [](sqlite3_stmt* statement)
        {
            const int result = sqlite3_step(statement);
            sqlite3_reset(statement);
            return result == SQLITE_DONE;
        };
        sqlite3_bind_int64(store, 1, 1);
        sqlite3_bind_text(store, 2, name, -1, SQLITE_STATIC);
        sqlite3_bind_int64(store, 3, 1);
        sqlite3_bind_int64(store, 4, now);
        return run(begin) && run(store) && run(commit);
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* store = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
};

void BM_StoreAgainstPlainSQLite(benchmark::State& state)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("re-achievement-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    TLocalServiceConfig config;
    config.root = (folder / "online").string();
    SetLocalServiceConfig(&config);
    if (!SteamAPI_Init())
    {
        state.SkipWithError("the local online service does not start");
        return;
    }
    CPlainDatabase plain((folder / "plain.db").string());
    std::vector<double> service;
    std::vector<double> bare;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        SteamUserStats()->SetAchievement("ACHIEVEMENT_BENCH");
        if (!SteamUserStats()->StoreStats())
            state.SkipWithError("StoreStats failed");
        service.push_back(MillisecondsSince(start));
        SteamAPI_RunCallbacks();
        start = std::chrono::steady_clock::now();
        if (!plain.Store("ACHIEVEMENT_BENCH", 1))
            state.SkipWithError("the plain store failed");
        bare.push_back(MillisecondsSince(start));
    }
    const double serviceMedian = Median(service);
    const double bareMedian = Median(bare);
    const double ratio = bareMedian > 0.0 ? serviceMedian / bareMedian : 0.0;
    state.counters["service_p50_ms"] = serviceMedian;
    state.counters["sqlite_p50_ms"] = bareMedian;
    state.counters["service_over_sqlite"] = ratio;
    std::printf("SetAchievement + StoreStats %.3f ms, plain SQLite %.3f ms (medians): %.2fx, goal at most "
                "%.1fx: %s\n",
                serviceMedian, bareMedian, ratio, kGoalRatio, ratio <= kGoalRatio ? "met" : "missed");
    SteamAPI_Shutdown();
    SetLocalServiceConfig(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StoreAgainstPlainSQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

} // namespace

BENCHMARK_MAIN();
