/*
 * Wraps a C stdio stream as an owned file whose only state is m_pFile: Open sets it, Close clears
 * it, and the other operations refuse while it is null. The destructor closes whatever is still
 * open.
 */
#include "coreengine/FileIO/DiskFile.h"

#include "coreengine/FileIO/PathResolver.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace
{

// The C runtime opens folders for reading too; a folder is never a file to the engine.
bool IsFolder(std::FILE* file)
{
    struct stat st;
    return fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

CDiskFile::CDiskFile(const char* path, unsigned flags)
{
    Open(path, flags);
}

CDiskFile::~CDiskFile()
{
    Close();
}

int CDiskFile::Open(const char* path, unsigned flags)
{
    // The old file is closed even when the new path or flags are then refused.
    Close();
    if (path == nullptr)
        return 0;
    // kRead wins when both flags are set, so that combination does not truncate the file.
    const char* mode = (flags & kRead) ? "rb" : (flags & kWrite) ? "wb" : nullptr;
    if (mode == nullptr)
        return 0;
    m_pFile = std::fopen(ResolveDiskPath(path).c_str(), mode);
    if (m_pFile != nullptr && IsFolder(m_pFile))
        Close();
    return IsOpen();
}

int CDiskFile::Read(void* buffer, unsigned n, unsigned* count)
{
    if (m_pFile == nullptr)
        return 0;
    const std::size_t got = n == 0 ? 0 : std::fread(buffer, 1, n, m_pFile);
    if (count != nullptr)
        *count = static_cast<unsigned>(got);
    // A short read is a success: asking for 100 bytes with 40 left returns 1 with a count of 40.
    // Callers that need every byte must compare the count.
    return (got > 0 || n == 0 || std::feof(m_pFile)) ? 1 : 0;
}

int CDiskFile::Write(const void* data, unsigned n, unsigned* count)
{
    if (m_pFile == nullptr)
        return 0;
    const std::size_t put = n == 0 ? 0 : std::fwrite(data, 1, n, m_pFile);
    if (count != nullptr)
        *count = static_cast<unsigned>(put);
    return put == n ? 1 : 0;
}

int CDiskFile::Seek(std::int32_t offset, int origin)
{
    if (m_pFile == nullptr)
        return 0;
    return fseeko(m_pFile, offset, origin) == 0 ? 1 : 0;
}

int CDiskFile::GetSize(std::uint32_t* size)
{
    if (m_pFile == nullptr || size == nullptr)
        return 0;
    off_t position = ftello(m_pFile);
    if (position < 0)
        position = 0;
    if (fseeko(m_pFile, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(m_pFile);
    // The position is restored before the size is judged, so a file too large to report keeps its
    // place too.
    fseeko(m_pFile, position, SEEK_SET);
    if (end < 0 || static_cast<std::uint64_t>(end) > UINT32_MAX)
        return 0;
    *size = static_cast<std::uint32_t>(end);
    return 1;
}

int CDiskFile::Close()
{
    if (m_pFile == nullptr)
        return 0;
    // A failing close can lose buffered writes; report it rather than claim success.
    const int closed = std::fclose(m_pFile);
    // fclose ends the stream even when it fails, so the pointer is dropped either way.
    m_pFile = nullptr;
    return closed == 0 ? 1 : 0;
}
