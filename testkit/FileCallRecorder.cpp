/*
 * Stands between the program and the system's file calls and keeps a log that can be replayed to
 * work out what a crash would leave behind. An intercepted call hands its step to Note, which logs
 * it and decides whether to fail it; otherwise the real call is made and its result is written
 * back into the logged step. Close differs in making the real call first. FolderAfterCrash replays
 * the start of such a log on a small model of names and contents, using the same name-to-bytes
 * maps that ReadFolder and WriteFolder exchange with real folders.
 */
#include "testkit/FileCallRecorder.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testkit
{

const char* FileStepName(FileStep::Kind kind)
{
    // Indexed by the enum's value, so the order must match FileStep::Kind.
    static constexpr const char* kNames[] = {"open",   "write", "sync",   "close",
                                             "rename", "link",  "unlink", "sync folder"};
    return kNames[kind];
}

FileCallRecorder::FileCallRecorder() : m_pPrevious(SetFileSystemCalls(this)) {}

FileCallRecorder::~FileCallRecorder()
{
    SetFileSystemCalls(m_pPrevious);
}

// Overwrites any earlier request, so one failure at a time can be armed; an nth of 0 arms none.
void FileCallRecorder::FailCall(FileStep::Kind kind, int error, int nth, const std::string& pathEnd)
{
    m_FailKind = kind;
    m_nFailCountdown = nth;
    m_nFailError = error;
    m_FailPathEnd = pathEnd;
}

bool FileCallRecorder::Note(FileStep step)
{
    const bool pathMatches =
        m_FailPathEnd.empty() || (step.path.size() >= m_FailPathEnd.size() &&
                                  step.path.compare(step.path.size() - m_FailPathEnd.size(),
                                                    m_FailPathEnd.size(), m_FailPathEnd) == 0);
    // The countdown comes last in the chain, so it drops only for calls of the right kind and
    // path. With nth = 2 the first match takes it to 1 and goes through, the second takes it to 0
    // and fails; from then on the first test stops it.
    const bool fail =
        m_nFailCountdown > 0 && step.kind == m_FailKind && pathMatches && --m_nFailCountdown == 0;
    step.failed = fail;
    m_Steps.push_back(std::move(step));
    // Set after the push_back, whose memory allocation could change errno.
    if (fail)
        errno = m_nFailError;
    return fail;
}

int FileCallRecorder::Open(const char* path, int flags, mode_t mode)
{
    if (Note(FileStep{FileStep::Open, path, "", "", false}))
        return -1;
    const int fd = GetSystemFileCalls().Open(path, flags, mode);
    // Note has just appended this call's step, so back() is the entry to correct.
    if (fd < 0)
        m_Steps.back().failed = true;
    else
        m_OpenFiles[fd] = path;
    return fd;
}

ssize_t FileCallRecorder::Write(int fd, const void* data, std::size_t size)
{
    const std::string bytes(static_cast<const char*>(data), size);
    // A descriptor that was not opened through this recorder is logged with an empty path.
    if (Note(FileStep{FileStep::Write, m_OpenFiles[fd], "", bytes, false}))
        return -1;
    const ssize_t written = GetSystemFileCalls().Write(fd, data, size);
    // The step was logged with all the bytes asked for; cutting it to the count returned makes a
    // short write replay as it happened. If 4 of 10 bytes were written, 4 stay in the log.
    if (written < 0)
        m_Steps.back().failed = true;
    else
        m_Steps.back().data.resize(static_cast<std::size_t>(written));
    return written;
}

int FileCallRecorder::SyncFile(int fd)
{
    if (Note(FileStep{FileStep::SyncFile, m_OpenFiles[fd], "", "", false}))
        return -1;
    const int result = GetSystemFileCalls().SyncFile(fd);
    m_Steps.back().failed = result != 0;
    return result;
}

int FileCallRecorder::Close(int fd)
{
    // Copied out before the entry is erased, since the step still needs the path. The entry has to
    // go because the system may give the same number to a later Open.
    const std::string path = m_OpenFiles[fd];
    m_OpenFiles.erase(fd);
    // A close always lets go of the descriptor, even when it reports an error.
    const int result = GetSystemFileCalls().Close(fd);
    if (Note(FileStep{FileStep::Close, path, "", "", false}))
        return -1;
    return result;
}

int FileCallRecorder::Rename(const char* from, const char* to)
{
    if (Note(FileStep{FileStep::Rename, from, to, "", false}))
        return -1;
    const int result = GetSystemFileCalls().Rename(from, to);
    m_Steps.back().failed = result != 0;
    return result;
}

int FileCallRecorder::Link(const char* existing, const char* newName)
{
    if (Note(FileStep{FileStep::Link, existing, newName, "", false}))
        return -1;
    const int result = GetSystemFileCalls().Link(existing, newName);
    m_Steps.back().failed = result != 0;
    return result;
}

int FileCallRecorder::Unlink(const char* path)
{
    if (Note(FileStep{FileStep::Unlink, path, "", "", false}))
        return -1;
    const int result = GetSystemFileCalls().Unlink(path);
    m_Steps.back().failed = result != 0;
    return result;
}

int FileCallRecorder::SyncFolder(const char* path)
{
    if (Note(FileStep{FileStep::SyncFolder, path, "", "", false}))
        return -1;
    const int result = GetSystemFileCalls().SyncFolder(path);
    m_Steps.back().failed = result != 0;
    return result;
}

namespace
{

// The contents of a file kept apart from its names, so that two names made by Link share one
// entry. `current` is what a running program would read, `synced` what the last SyncFile secured.
struct Inode
{
    std::string synced;
    std::string current;
};

// The name within the folder, or empty for a path elsewhere.
std::string NameIn(const std::string& folder, const std::string& path)
{
    const std::filesystem::path full(path);
    if (full.parent_path().lexically_normal() != std::filesystem::path(folder).lexically_normal())
        return std::string();
    return full.filename().string();
}

} // namespace

// Names map to indexes into `inodes`, which only grows, so an index in the synced name table stays
// valid after the name is removed or reused. Example: the folder holds a = "old", and the steps
// open a.tmp, write "new" and rename it to a, with no sync. AsLastSynced gives a = "old"; AsMade
// gives a = "", because the new file's bytes were never synced. With a SyncFile before the rename,
// AsMade gives "new".
std::map<std::string, std::string> FolderAfterCrash(const std::map<std::string, std::string>& before,
                                                    const std::vector<FileStep>& steps, std::size_t count,
                                                    const std::string& folder, CrashNames names)
{
    std::vector<Inode> inodes;
    std::map<std::string, std::size_t> current;
    for (const auto& [name, bytes] : before)
    {
        current[name] = inodes.size();
        inodes.push_back(Inode{bytes, bytes});
    }
    std::map<std::string, std::size_t> synced = current;
    for (std::size_t i = 0; i < count && i < steps.size(); ++i)
    {
        const FileStep& step = steps[i];
        if (step.failed)
            continue;
        const std::string name = NameIn(folder, step.path);
        const std::string name2 = NameIn(folder, step.path2);
        switch (step.kind)
        {
        case FileStep::Open:
            if (name.empty())
                break;
            // A step carries no open flags, so each successful Open is replayed as creating or
            // emptying the file. Only `current` is cleared: the old synced bytes survive a crash
            // until the next SyncFile.
            if (current.count(name))
                inodes[current[name]].current.clear();
            else
            {
                current[name] = inodes.size();
                inodes.push_back(Inode{});
            }
            break;
        case FileStep::Write:
            // Looking the name up with count first keeps the empty name of a path elsewhere from
            // adding an entry to the map.
            if (current.count(name))
                inodes[current[name]].current += step.data;
            break;
        case FileStep::SyncFile:
            if (current.count(name))
                inodes[current[name]].synced = inodes[current[name]].current;
            break;
        case FileStep::Rename:
        case FileStep::Link:
            if (!name.empty() && !name2.empty() && current.count(name))
            {
                // The index is shared, not the bytes, so after a Link writes through either name
                // reach both. A file that already had the target name loses it here, but its inode
                // stays for the synced table.
                current[name2] = current[name];
                // Without the name comparison, renaming a file to itself would remove it.
                if (step.kind == FileStep::Rename && name != name2)
                    current.erase(name);
            }
            break;
        case FileStep::Unlink:
            current.erase(name);
            break;
        case FileStep::SyncFolder:
            if (std::filesystem::path(step.path).lexically_normal() ==
                std::filesystem::path(folder).lexically_normal())
                synced = current;
            break;
        case FileStep::Close:
            break;
        }
    }
    std::map<std::string, std::string> files;
    // Both rules take the synced bytes; they differ only in which name table is used.
    for (const auto& [name, inode] : names == CrashNames::AsLastSynced ? synced : current)
        files[name] = inodes[inode].synced;
    return files;
}

std::map<std::string, std::string> ReadFolder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code failure;
    // With the error code, a folder that cannot be opened gives an empty map instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure))
    {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

void WriteFolder(const std::string& folder, const std::map<std::string, std::string>& files)
{
    // Clearing the folder first drops files and sub-folders that are not in the map.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : files)
    {
        std::ofstream out(std::filesystem::path(folder) / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

} // namespace testkit
