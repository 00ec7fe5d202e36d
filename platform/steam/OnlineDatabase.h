#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement in use: bind, step, read columns. It is reset (bindings cleared) when the
// object goes away, so a cached statement is always ready for its next use.
class CSqlStatement
{
public:
    explicit CSqlStatement(sqlite3_stmt* pStatement) : m_pStatement(pStatement) {}
    ~CSqlStatement();
    CSqlStatement(const CSqlStatement&) = delete;
    CSqlStatement& operator=(const CSqlStatement&) = delete;

    bool IsValid() const { return m_pStatement != nullptr; }
    // Parameters are numbered from 1.
    CSqlStatement& Bind(int index, std::int64_t value);
    CSqlStatement& Bind(int index, std::string_view text);
    CSqlStatement& BindBlob(int index, const void* data, std::size_t size);
    // One step: true while a row is there; Done tells a finished statement from a failed one.
    bool Step();
    bool Done() const { return m_nLastResult == kDone; }
    // Steps to the end: true when the statement finished without an error.
    bool Run();
    std::int64_t ColumnInt(int column) const;
    std::string ColumnText(int column) const;
    std::vector<unsigned char> ColumnBlob(int column) const;
    // The blob's bytes in place: valid until the statement steps again or is reset.
    std::span<const unsigned char> ColumnBlobView(int column) const;

private:
    static constexpr int kDone = 101;

    sqlite3_stmt* m_pStatement;
    int m_nLastResult = 0;
};

// The service's SQLite database: write-ahead log, full sync on every commit, a busy wait so that
// two processes can share one file. The schema is versioned (user_version): each step of the
// migration list brings one version to the next, so later features add tables without touching
// the earlier steps.
class COnlineDatabase
{
public:
    COnlineDatabase() = default;
    ~COnlineDatabase();
    COnlineDatabase(const COnlineDatabase&) = delete;
    COnlineDatabase& operator=(const COnlineDatabase&) = delete;

    // Opens the file (made when missing) or, for an empty path, a database in memory. A file that is
    // not a sound database is moved aside (to "<path>.damaged-<seconds since 1970>", its journal
    // files with it) and a new one is made; GetMovedAside names it. False with a reason when the
    // file cannot be opened (busy, unreadable) or even a new database cannot be had.
    bool Open(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const { return m_pDatabase != nullptr; }
    const std::string& GetMovedAside() const { return m_movedAside; }

    // Runs statements without results; false when one fails.
    bool Execute(const char* sql);
    // A statement prepared once and kept for the connection's life.
    CSqlStatement Prepare(const char* sql);
    // Transactions (BEGIN IMMEDIATE, so that the write lock is taken at once).
    bool Begin() { return Execute("BEGIN IMMEDIATE"); }
    bool Commit() { return Execute("COMMIT"); }
    void Rollback() { Execute("ROLLBACK"); }
    std::int64_t LastInsertRowId() const;
    // Changes since the connection opened: rows this connection changed, and SQLite's data version,
    // which moves when another connection commits. Together they tell whether what was read before
    // may still be trusted.
    std::int64_t ChangeCount() const;
    std::int64_t DataVersion();
    // The last error of the connection, for logs.
    std::string GetErrorText() const;

private:
    enum class EHealth
    {
        Sound,
        Damaged,
        Unavailable,
    };
    bool OpenConnection(const std::string& path);
    EHealth CheckHealth();
    bool Configure();
    bool Migrate();
    void MoveAside(const std::string& path);

    // Looked up by the statement's text without copying it.
    struct TTextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    sqlite3* m_pDatabase = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*, TTextHash, std::equal_to<>> m_Statements;
    std::string m_movedAside;
};
