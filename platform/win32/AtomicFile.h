#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A disk file that replaces its target only once all of it is on the disk. The bytes go to
// "<target>.tmp" beside the target (a temporary left by a killed writer is replaced); Commit syncs
// the temporary's data, renames it over the target and syncs the folder, so after a crash at any
// moment the target holds either all of the old file or all of the new one.
//
// Commit can first move other files of the same folder (older copies kept as generations): every
// rename of one commit succeeds together or is undone together. Any failure, an input/output error
// of a sync included, fails the commit and is never retried: a sync that failed once may report
// success the second time without the data having reached the disk. A failed commit leaves the
// folder's files as they were (the temporary is removed) and keeps the first failure's errno.
//
// Paths are plain disk paths; every step goes through the installed file-system calls
// (FileSystemCalls.h).
class CAtomicFile
{
public:
    struct TRename
    {
        std::string from;
        std::string to;
    };

    CAtomicFile() = default;
    // Abandons a file that was not committed.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Abandons any file still open and creates the temporary for `target`; false when it cannot.
    bool Open(const std::string& target);
    // False when nothing is open or a write failed, now or before (the file can then only fail).
    bool Write(const void* data, std::size_t size);
    // Renames the listed files in order, then puts the temporary in the target's place; true when
    // every byte and every name reached the disk. Closes the file either way.
    bool Commit(const std::vector<TRename>& renames = {});
    // Closes and removes the temporary; nothing else is touched.
    void Abandon();

    bool IsOpen() const { return m_nFile >= 0; }
    // The errno of the first failure since Open; 0 when there was none.
    int GetError() const { return m_nError; }
    const std::string& GetTargetPath() const { return m_target; }
    const std::string& GetTemporaryPath() const { return m_temporary; }

private:
    bool FlushBuffer();
    bool WriteAll(const unsigned char* bytes, std::size_t size);
    bool CloseTemporary();
    bool PutInPlace(const std::vector<TRename>& renames);
    void Fail(int error);

    int m_nFile = -1;
    std::string m_target;
    std::string m_temporary;
    std::vector<unsigned char> m_Buffer;
    int m_nError = 0;
};

// The whole file in one call: true when the `size` bytes replaced the file at `path` (made anew
// when there was none).
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size);
