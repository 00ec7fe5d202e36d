#pragma once

#include <cstddef>
#include <sys/types.h>

// The file-system calls that decide whether written data survives a crash, behind one table: the
// program uses the operating system's; a test installs its own to record each step or to fail one.
// Every call returns what its POSIX namesake returns and leaves errno set on failure.
class IFileSystemCalls
{
public:
    virtual ~IFileSystemCalls() = default;
    virtual int Open(const char* path, int flags, mode_t mode) = 0;
    virtual ssize_t Write(int fd, const void* data, std::size_t size) = 0;
    // Puts the file's data on the disk (fsync).
    virtual int SyncFile(int fd) = 0;
    virtual int Close(int fd) = 0;
    virtual int Rename(const char* from, const char* to) = 0;
    // A second name for an existing file (a hard link).
    virtual int Link(const char* existing, const char* newName) = 0;
    virtual int Unlink(const char* path) = 0;
    // Puts a folder's entries (created, renamed and removed names) on the disk.
    virtual int SyncFolder(const char* path) = 0;
};

// The operating system's calls.
IFileSystemCalls& GetSystemFileCalls();
// The calls in use: the installed table, else the operating system's.
IFileSystemCalls& GetFileSystemCalls();
// Installs a table (null gives the operating system's back); returns the previous one (null when
// none was installed). Not thread-safe: tests install it before anything writes.
IFileSystemCalls* SetFileSystemCalls(IFileSystemCalls* pCalls);
