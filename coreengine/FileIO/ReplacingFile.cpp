/*
 * Adapts CAtomicFile to engine paths and Win32 error codes: each step that returns false passes
 * through Failed, which records the reason.
 */
#include "coreengine/FileIO/ReplacingFile.h"

#include "coreengine/FileIO/PathResolver.h"
#include "platform/win32/WinErrors.h"

#include <cerrno>

bool CReplacingFile::Open(const char* path)
{
    // A null path must not reach ResolveDiskPath, because a string_view cannot be built from null.
    if (path == nullptr || *path == 0)
    {
        m_File.Open(std::string());
        return Failed();
    }
    return m_File.Open(ResolveDiskPath(path)) || Failed();
}

bool CReplacingFile::Write(const void* data, std::size_t size)
{
    return m_File.Write(data, size) || Failed();
}

bool CReplacingFile::Commit()
{
    return m_File.Commit() || Failed();
}

bool CReplacingFile::Failed()
{
    // EBADF stands in when the file has recorded no error of its own.
    const int error = m_File.GetError() != 0 ? m_File.GetError() : EBADF;
    // Reading errors have their own code; here every input/output error is one of writing.
    SetLastError(error == EIO ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(error));
    // errno is set last so that the calls above cannot overwrite it.
    errno = error;
    return false;
}

bool ReplaceFileContents(const char* path, const void* data, std::size_t size)
{
    CReplacingFile file;
    return file.Open(path) && file.Write(data, size) && file.Commit();
}
