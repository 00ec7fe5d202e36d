#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// A disk file that replaces its target only once all of it is on the disk: it is written to
// "<target>.tmp" beside the target, flushed and synced, and renamed over the target at Commit, so a
// save that fails or is cut short leaves the previous file as it was. Paths are engine paths (either
// separator, any letter case on disk).
//
// Every failure sets the thread's last error from the C library's error and keeps errno as the
// failing step left it, for the caller's log; a temporary this made is removed again, and nothing
// else is touched.
class CReplacingFile
{
public:
    CReplacingFile() = default;
    // Abandons a file that was not committed.
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Abandons any file still open and creates the temporary for `path`; false when it cannot.
    bool Open(const char* path);
    // False when nothing is open or a write failed, now or before (the file can then only fail).
    bool Write(const void* data, std::size_t size);
    // Puts the temporary in the target's place: true when every byte was written and reached the
    // disk. Closes the file either way.
    bool Commit();
    // Closes and removes the temporary; the target is untouched.
    void Abandon();

    bool IsOpen() const { return m_pFile != nullptr; }
    const std::string& GetTargetPath() const { return m_target; }
    const std::string& GetTemporaryPath() const { return m_temporary; }

private:
    // Records the first failure's error and reports it as the thread's last error.
    void Fail(int error);

    std::FILE* m_pFile = nullptr;
    std::string m_target;
    std::string m_temporary;
    int m_nError = 0;
};

// The whole file in one call: true when the `size` bytes replaced the file at `path` (made anew when
// there was none). On failure the previous file is untouched, as above.
bool ReplaceFileContents(const char* path, const void* data, std::size_t size);
