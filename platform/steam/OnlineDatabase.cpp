#include "platform/steam/OnlineDatabase.h"

#include "platform/steam/OnlineSchema.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>

namespace
{

constexpr int kBusyTimeoutMilliseconds = 5000;

} // namespace

CSqlStatement::~CSqlStatement()
{
    // The statement is only borrowed from the cache, so it is reset here and finalized in
    // COnlineDatabase::Close. The reset also ends the read of a SELECT that was left before its
    // last row.
    if (m_pStatement)
    {
        sqlite3_reset(m_pStatement);
        sqlite3_clear_bindings(m_pStatement);
    }
}

CSqlStatement& CSqlStatement::Bind(int index, std::int64_t value)
{
    if (m_pStatement)
        sqlite3_bind_int64(m_pStatement, index, value);
    return *this;
}

CSqlStatement& CSqlStatement::Bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's string may be
    // gone before Step.
    if (m_pStatement)
        sqlite3_bind_text(m_pStatement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

CSqlStatement& CSqlStatement::BindBlob(int index, const void* data, std::size_t size)
{
    // A null pointer would bind SQL NULL, which a NOT NULL column such as board_entries.details
    // refuses. The literal gives SQLite a non-null address, so size 0 is stored as an empty blob.
    if (m_pStatement)
        sqlite3_bind_blob64(m_pStatement, index, size ? data : "", size, SQLITE_TRANSIENT);
    return *this;
}

bool CSqlStatement::Step()
{
    // SQLITE_MISUSE is neither a row nor the end, so for a null statement Step and Done are both
    // false and Run reports failure.
    m_nLastResult = m_pStatement ? sqlite3_step(m_pStatement) : SQLITE_MISUSE;
    return m_nLastResult == SQLITE_ROW;
}

bool CSqlStatement::Run()
{
    while (Step())
    {
    }
    return Done();
}

std::int64_t CSqlStatement::ColumnInt(int column) const
{
    return m_pStatement ? sqlite3_column_int64(m_pStatement, column) : 0;
}

std::string CSqlStatement::ColumnText(int column) const
{
    if (!m_pStatement)
        return std::string();
    // The text is fetched before its length, because fetching may convert the value and the length
    // must be that of the converted form. Using the length also keeps embedded zero bytes.
    const auto* text = sqlite3_column_text(m_pStatement, column);
    const int size = sqlite3_column_bytes(m_pStatement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::vector<unsigned char> CSqlStatement::ColumnBlob(int column) const
{
    const std::span<const unsigned char> bytes = ColumnBlobView(column);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::span<const unsigned char> CSqlStatement::ColumnBlobView(int column) const
{
    if (!m_pStatement)
        return {};
    // SQLite returns null for a zero-length blob as well as for NULL, so both come back as an
    // empty span.
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(m_pStatement, column));
    const int size = sqlite3_column_bytes(m_pStatement, column);
    return bytes && size > 0 ? std::span<const unsigned char>(bytes, static_cast<std::size_t>(size))
                             : std::span<const unsigned char>();
}

COnlineDatabase::~COnlineDatabase()
{
    Close();
}

bool COnlineDatabase::Open(const std::string& path, std::string& error)
{
    Close();
    m_movedAside.clear();
    const bool opened = OpenConnection(path);
    const EHealth health = opened ? CheckHealth() : EHealth::Unavailable;
    if (health == EHealth::Sound && Configure() && Migrate())
        return true;
    if (path.empty() || health == EHealth::Unavailable)
    {
        // The message is built before Close; afterwards GetErrorText could only answer "no
        // connection".
        error = "the database " + (path.empty() ? std::string("in memory") : path) +
                " cannot be opened: " + GetErrorText();
        Close();
        return false;
    }
    // Not a database, or a damaged one: keep it for a look, and start a new one.
    Close();
    MoveAside(path);
    if (OpenConnection(path) && Configure() && Migrate())
        return true;
    error = "the database " + path + " cannot be made: " + GetErrorText();
    Close();
    return false;
}

void COnlineDatabase::Close()
{
    // Finalizing has to come first: sqlite3_close refuses to close a connection that still has
    // live statements.
    for (auto& [sql, statement] : m_Statements)
        sqlite3_finalize(statement);
    m_Statements.clear();
    if (m_pDatabase)
        sqlite3_close(m_pDatabase);
    m_pDatabase = nullptr;
}

bool COnlineDatabase::OpenConnection(const std::string& path)
{
    // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use this
    // object at the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const char* name = path.empty() ? ":memory:" : path.c_str();
    // SQLite usually hands out a handle even when opening fails. It stays in m_pDatabase so that
    // GetErrorText can read the reason and Close can release it.
    if (sqlite3_open_v2(name, &m_pDatabase, flags, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(m_pDatabase, kBusyTimeoutMilliseconds);
    return true;
}

// Damage is what the file says about itself (not a database, a failed check); a lock held too
// long by another process or a failing disk is not, and the file is then left alone.
COnlineDatabase::EHealth COnlineDatabase::CheckHealth()
{
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(m_pDatabase, "PRAGMA quick_check", -1, &statement, nullptr);
    EHealth health = EHealth::Sound;
    if (result == SQLITE_OK)
    {
        // A sound file yields one row reading "ok"; otherwise the rows describe the problems, and
        // the first is enough to decide.
        result = sqlite3_step(statement);
        const auto* text = result == SQLITE_ROW ? sqlite3_column_text(statement, 0) : nullptr;
        if (result == SQLITE_ROW && !(text && std::string(reinterpret_cast<const char*>(text)) == "ok"))
            health = EHealth::Damaged;
    }
    sqlite3_finalize(statement);
    if (result == SQLITE_NOTADB || result == SQLITE_CORRUPT)
        return EHealth::Damaged;
    // What remains, such as SQLITE_BUSY, says nothing about the contents, so Open gives up without
    // renaming the file.
    if (result != SQLITE_OK && result != SQLITE_ROW)
        return EHealth::Unavailable;
    return health;
}

bool COnlineDatabase::Configure()
{
    // The last two settings belong to the connection, not the file, and must be made at every
    // open. Without foreign_keys the schema's ON DELETE CASCADE clauses would do nothing.
    return Execute("PRAGMA journal_mode=WAL") && Execute("PRAGMA synchronous=FULL") &&
           Execute("PRAGMA foreign_keys=ON");
}

bool COnlineDatabase::Migrate()
{
    CSqlStatement version = Prepare("PRAGMA user_version");
    if (!version.Step())
        return false;
    const std::int64_t current = version.ColumnInt(0);
    const std::size_t steps = OnlineSchemaStepCount();
    if (current < 0 || static_cast<std::size_t>(current) > steps)
        return false;
    // A new file has user_version 0 and runs every step. With two steps and a file at version 1,
    // only step 1 runs and the version becomes 2.
    for (std::size_t step = static_cast<std::size_t>(current); step < steps; ++step)
    {
        const std::string setVersion = "PRAGMA user_version=" + std::to_string(step + 1);
        if (!Begin())
            return false;
        // The new version number is committed together with its step, so an interrupted migration
        // resumes at the step that did not finish.
        if (!Execute(OnlineSchemaStep(step)) || !Execute(setVersion.c_str()) || !Commit())
        {
            Rollback();
            return false;
        }
    }
    return true;
}

void COnlineDatabase::MoveAside(const std::string& path)
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    m_movedAside = path + ".damaged-" + std::to_string(seconds);
    std::rename(path.c_str(), m_movedAside.c_str());
    // SQLite finds these files by the database's name, so an old journal left behind would be
    // taken for the new database's own.
    for (const char* journal : {"-wal", "-shm", "-journal"})
        std::rename((path + journal).c_str(), (m_movedAside + journal).c_str());
}

bool COnlineDatabase::Execute(const char* sql)
{
    // sqlite3_exec runs all the statements in a text separated by semicolons, which the schema
    // steps rely on.
    return m_pDatabase && sqlite3_exec(m_pDatabase, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

CSqlStatement COnlineDatabase::Prepare(const char* sql)
{
    if (!m_pDatabase)
        return CSqlStatement(nullptr);
    // Equal SQL text means the same sqlite3_stmt, so one CSqlStatement must be destroyed before
    // the same text is prepared again.
    auto found = m_Statements.find(std::string_view(sql));
    if (found != m_Statements.end())
        return CSqlStatement(found->second);
    sqlite3_stmt* statement = nullptr;
    // A failure is not cached, so the next call with this text tries again.
    if (sqlite3_prepare_v3(m_pDatabase, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        return CSqlStatement(nullptr);
    m_Statements.emplace(sql, statement);
    return CSqlStatement(statement);
}

std::int64_t COnlineDatabase::LastInsertRowId() const
{
    return m_pDatabase ? sqlite3_last_insert_rowid(m_pDatabase) : 0;
}

std::int64_t COnlineDatabase::ChangeCount() const
{
    return m_pDatabase ? sqlite3_total_changes64(m_pDatabase) : 0;
}

std::int64_t COnlineDatabase::DataVersion()
{
    CSqlStatement version = Prepare("PRAGMA data_version");
    return version.Step() ? version.ColumnInt(0) : -1;
}

std::string COnlineDatabase::GetErrorText() const
{
    return m_pDatabase ? sqlite3_errmsg(m_pDatabase) : "no connection";
}
