#include "coreengine/FileIO/ReplacingFile.h"

#include "coreengine/FileIO/PathResolver.h"
#include "platform/win32/WinErrors.h"

#include <cerrno>
#include <unistd.h>

CReplacingFile::~CReplacingFile()
{
    Abandon();
}

bool CReplacingFile::Open(const char* path)
{
    Abandon();
    m_nError = 0;
    if (path == nullptr || *path == 0)
    {
        m_target.clear();
        m_temporary.clear();
        Fail(EINVAL);
        return false;
    }
    m_target = ResolveDiskPath(path);
    m_temporary = m_target + ".tmp";
    m_pFile = std::fopen(m_temporary.c_str(), "wb");
    if (m_pFile == nullptr)
        Fail(errno);
    return m_pFile != nullptr;
}

bool CReplacingFile::Write(const void* data, std::size_t size)
{
    if (m_pFile == nullptr || m_nError != 0)
        return false;
    if (size != 0 && std::fwrite(data, 1, size, m_pFile) != size)
        Fail(errno != 0 ? errno : EIO);
    return m_nError == 0;
}

bool CReplacingFile::Commit()
{
    if (m_pFile == nullptr)
    {
        if (m_nError == 0)
            Fail(EBADF);
        return false;
    }
    if (m_nError == 0 &&
        (std::fflush(m_pFile) != 0 || std::ferror(m_pFile) != 0 || fsync(fileno(m_pFile)) != 0))
        Fail(errno != 0 ? errno : EIO);
    std::FILE* file = m_pFile;
    m_pFile = nullptr;
    if (std::fclose(file) != 0 && m_nError == 0)
        Fail(errno);
    if (m_nError == 0 && std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        Fail(errno);
    if (m_nError == 0)
        return true;
    std::remove(m_temporary.c_str());
    errno = m_nError;
    return false;
}

void CReplacingFile::Abandon()
{
    if (m_pFile == nullptr)
        return;
    const int error = errno;
    std::fclose(m_pFile);
    m_pFile = nullptr;
    std::remove(m_temporary.c_str());
    errno = error;
}

void CReplacingFile::Fail(int error)
{
    if (m_nError == 0)
        m_nError = error;
    errno = m_nError;
    // Reading errors have their own code; here every input/output error is one of writing.
    SetLastError(m_nError == EIO ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(m_nError));
}

bool ReplaceFileContents(const char* path, const void* data, std::size_t size)
{
    CReplacingFile file;
    return file.Open(path) && file.Write(data, size) && file.Commit();
}
