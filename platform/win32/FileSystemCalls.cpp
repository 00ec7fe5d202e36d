/*
 * Routes file-system calls through a replaceable table: the POSIX calls by default, or the one set
 * by SetFileSystemCalls.
 */
#include "platform/win32/FileSystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{

class CSystemFileCalls final : public IFileSystemCalls
{
public:
    int Open(const char* path, int flags, mode_t mode) override
    {
        return ::open(path, flags | O_CLOEXEC, mode);
    }
    ssize_t Write(int fd, const void* data, std::size_t size) override
    {
        ssize_t result = 0;
        // A write interrupted by a signal before any byte went out is repeated. A short write is
        // returned as it is, so the caller must send the rest.
        do
            result = ::write(fd, data, size);
        while (result < 0 && errno == EINTR);
        return result;
    }
    int SyncFile(int fd) override { return ::fsync(fd); }
    int Close(int fd) override { return ::close(fd); }
    int Rename(const char* from, const char* to) override { return ::rename(from, to); }
    int Link(const char* existing, const char* newName) override { return ::link(existing, newName); }
    int Unlink(const char* path) override { return ::unlink(path); }
    int SyncFolder(const char* path) override
    {
        const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        const int result = ::fsync(fd);
        // close may change errno, so the error of fsync is kept across it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return result;
    }
};

// Null means the operating system's table. It is a plain pointer without ownership, so an
// installed table must outlive its use.
IFileSystemCalls* gInstalled = nullptr;

} // namespace

IFileSystemCalls& GetSystemFileCalls()
{
    static CSystemFileCalls calls;
    return calls;
}

IFileSystemCalls& GetFileSystemCalls()
{
    return gInstalled ? *gInstalled : GetSystemFileCalls();
}

IFileSystemCalls* SetFileSystemCalls(IFileSystemCalls* pCalls)
{
    IFileSystemCalls* previous = gInstalled;
    gInstalled = pCalls;
    return previous;
}
