#include "platform/win32/AtomicFile.h"

#include "platform/win32/FileSystemCalls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <utility>

namespace
{

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr mode_t kFileMode = 0666;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int ErrnoOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

} // namespace

CAtomicFile::~CAtomicFile()
{
    Abandon();
}

bool CAtomicFile::Open(const std::string& target)
{
    Abandon();
    m_nError = 0;
    m_Buffer.clear();
    m_target = target;
    m_temporary = target.empty() ? std::string() : target + ".tmp";
    if (target.empty())
    {
        Fail(EINVAL);
        return false;
    }
    errno = 0;
    m_nFile = GetFileSystemCalls().Open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, kFileMode);
    if (m_nFile < 0)
        Fail(ErrnoOr(EIO));
    m_Buffer.reserve(kBufferSize);
    return m_nFile >= 0;
}

bool CAtomicFile::Write(const void* data, std::size_t size)
{
    if (m_nFile < 0 || m_nError != 0)
        return false;
    if (size == 0)
        return true;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (m_Buffer.size() + size > kBufferSize && !FlushBuffer())
        return false;
    if (size >= kBufferSize)
        return WriteAll(bytes, size);
    m_Buffer.insert(m_Buffer.end(), bytes, bytes + size);
    return true;
}

bool CAtomicFile::FlushBuffer()
{
    const bool ok = WriteAll(m_Buffer.data(), m_Buffer.size());
    m_Buffer.clear();
    return ok;
}

bool CAtomicFile::WriteAll(const unsigned char* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        errno = 0;
        const ssize_t written = GetFileSystemCalls().Write(m_nFile, bytes + done, size - done);
        if (written <= 0)
        {
            Fail(ErrnoOr(EIO));
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool CAtomicFile::Commit(const std::vector<TRename>& renames)
{
    if (m_nFile < 0)
    {
        if (m_nError == 0)
            Fail(EBADF);
        return false;
    }
    if (!CloseTemporary() || !PutInPlace(renames))
    {
        GetFileSystemCalls().Unlink(m_temporary.c_str());
        errno = m_nError;
        return false;
    }
    return true;
}

// Writes what is buffered, syncs the data and closes: the temporary is complete on the disk.
bool CAtomicFile::CloseTemporary()
{
    IFileSystemCalls& calls = GetFileSystemCalls();
    if (m_nError == 0 && FlushBuffer())
    {
        errno = 0;
        if (calls.SyncFile(m_nFile) != 0)
            Fail(ErrnoOr(EIO));
    }
    errno = 0;
    if (calls.Close(m_nFile) != 0 && m_nError == 0)
        Fail(ErrnoOr(EIO));
    m_nFile = -1;
    return m_nError == 0;
}

// The renames, then the temporary over the target, then the folder's sync; on any failure every
// rename done is undone in reverse order. A file a rename would replace first gets a second name
// ("<name>.undo") so that the undo can give it back; the spare names go once the folder is synced.
bool CAtomicFile::PutInPlace(const std::vector<TRename>& renames)
{
    IFileSystemCalls& calls = GetFileSystemCalls();
    std::vector<std::pair<std::string, std::string>> undo;
    std::vector<std::string> spares;
    std::set<std::string> vacated;
    const auto move = [&](const std::string& from, const std::string& to)
    {
        if (vacated.count(to) == 0)
        {
            const std::string spare = to + ".undo";
            calls.Unlink(spare.c_str());
            if (calls.Link(to.c_str(), spare.c_str()) == 0)
            {
                spares.push_back(spare);
                undo.emplace_back(spare, to);
            }
        }
        errno = 0;
        if (calls.Rename(from.c_str(), to.c_str()) != 0)
        {
            Fail(ErrnoOr(EIO));
            return false;
        }
        undo.emplace_back(to, from);
        vacated.insert(from);
        vacated.erase(to);
        return true;
    };

    bool ok = true;
    for (const TRename& rename : renames)
    {
        if (!(ok = move(rename.from, rename.to)))
            break;
    }
    if (ok)
        ok = move(m_temporary, m_target);
    if (ok)
    {
        errno = 0;
        if (calls.SyncFolder(FolderOf(m_target).c_str()) != 0)
        {
            Fail(ErrnoOr(EIO));
            ok = false;
        }
    }
    if (!ok)
    {
        for (auto step = undo.rbegin(); step != undo.rend(); ++step)
            calls.Rename(step->first.c_str(), step->second.c_str());
    }
    // A spare renamed back onto its own file stays as a second name (rename does nothing then).
    for (const std::string& spare : spares)
        calls.Unlink(spare.c_str());
    return ok;
}

void CAtomicFile::Abandon()
{
    if (m_nFile < 0)
        return;
    const int error = errno;
    IFileSystemCalls& calls = GetFileSystemCalls();
    calls.Close(m_nFile);
    m_nFile = -1;
    calls.Unlink(m_temporary.c_str());
    m_Buffer.clear();
    errno = error;
}

void CAtomicFile::Fail(int error)
{
    if (m_nError == 0)
        m_nError = error;
    errno = m_nError;
}

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size)
{
    CAtomicFile file;
    return file.Open(path) && file.Write(data, size) && file.Commit();
}
