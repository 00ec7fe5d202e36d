#pragma once

#include "platform/win32/AtomicFile.h"

#include <cstddef>
#include <string>

// A disk file named by an engine path that replaces its target only once all of it is on the disk:
// written to "<target>.tmp" beside the target, synced, renamed over the target at Commit and the
// folder synced (CAtomicFile), so a save that fails or is cut short leaves the previous file as it
// was. Paths are engine paths (either separator, any letter case on disk).
//
// Every failure sets the thread's last error from the C library's error and keeps errno as the
// failing step left it, for the caller's log; a temporary this made is removed again, and nothing
// else is touched.
class CReplacingFile
{
public:
    CReplacingFile() = default;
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
    void Abandon() { m_File.Abandon(); }

    bool IsOpen() const { return m_File.IsOpen(); }
    const std::string& GetTargetPath() const { return m_File.GetTargetPath(); }
    const std::string& GetTemporaryPath() const { return m_File.GetTemporaryPath(); }

private:
    // Reports the file's first failure as the thread's last error; false.
    bool Failed();

    CAtomicFile m_File;
};

// The whole file in one call: true when the `size` bytes replaced the file at `path` (made anew when
// there was none). On failure the previous file is untouched, as above.
bool ReplaceFileContents(const char* path, const void* data, std::size_t size);
