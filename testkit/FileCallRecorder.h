#pragma once

#include "platform/win32/FileSystemCalls.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace testkit
{

// One call the file-system calls received, as the recorder saw it.
struct FileStep
{
    enum Kind
    {
        Open,
        Write,
        SyncFile,
        Close,
        Rename,
        Link,
        Unlink,
        SyncFolder,
    };
    Kind kind;
    // The path (the open file's path for Write, SyncFile and Close); the second path of Rename and
    // Link.
    std::string path;
    std::string path2;
    std::string data;
    // The call failed (injected or real) and changed nothing.
    bool failed = false;
};

const char* FileStepName(FileStep::Kind kind);

// Installed for its lifetime as the program's file-system calls: passes each call to the operating
// system and notes it, or fails a chosen one with an error instead of making it.
class FileCallRecorder final : public IFileSystemCalls
{
public:
    FileCallRecorder();
    ~FileCallRecorder() override;
    FileCallRecorder(const FileCallRecorder&) = delete;
    FileCallRecorder& operator=(const FileCallRecorder&) = delete;

    // The n-th call of the kind from now on (1 = the next) fails with the error; with a non-empty
    // path only calls on paths ending in it count.
    void FailCall(FileStep::Kind kind, int error, int nth = 1, const std::string& pathEnd = "");
    const std::vector<FileStep>& Steps() const { return m_Steps; }
    void Clear() { m_Steps.clear(); }

    int Open(const char* path, int flags, mode_t mode) override;
    ssize_t Write(int fd, const void* data, std::size_t size) override;
    int SyncFile(int fd) override;
    int Close(int fd) override;
    int Rename(const char* from, const char* to) override;
    int Link(const char* existing, const char* newName) override;
    int Unlink(const char* path) override;
    int SyncFolder(const char* path) override;

private:
    // Notes the step; true (with errno set) when it is the one to fail.
    bool Note(FileStep step);

    IFileSystemCalls* m_pPrevious;
    std::vector<FileStep> m_Steps;
    std::map<int, std::string> m_OpenFiles;
    FileStep::Kind m_FailKind = FileStep::Open;
    int m_nFailCountdown = 0;
    int m_nFailError = 0;
    std::string m_FailPathEnd;
};

// Which names survive a crash.
enum class CrashNames
{
    // Only the names as of the folder's last sync (every later create, rename, link and removal is
    // lost).
    AsLastSynced,
    // Every name change made so far (a file system that keeps the order of name changes).
    AsMade,
};

// The files of one folder (name -> bytes) after a crash right after the first `count` recorded
// steps, starting from `before` (all of it on the disk): a file keeps only the bytes of its last
// sync, and its names follow the rule. Steps on other folders are passed over.
std::map<std::string, std::string> FolderAfterCrash(const std::map<std::string, std::string>& before,
                                                    const std::vector<FileStep>& steps, std::size_t count,
                                                    const std::string& folder, CrashNames names);

// The files of a folder, name -> bytes.
std::map<std::string, std::string> ReadFolder(const std::string& folder);
// Makes the folder hold exactly these files.
void WriteFolder(const std::string& folder, const std::map<std::string, std::string>& files);

} // namespace testkit
