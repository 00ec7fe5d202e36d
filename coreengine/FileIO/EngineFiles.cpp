/*
 * Moves whole text files between storage and String objects, and compares the write times of two
 * files. Loading tries LoadGameFile first and falls back to a direct disk read; both routes hand
 * their bytes to AssignBytes, and LoadNameFile trims what LoadTextFile yields.
 */
#include "coreengine/FileIO/EngineFiles.h"

#include "coreengine/FileIO/DiskFile.h"
#include "coreengine/FileIO/FileExists.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/PathResolver.h"
#include "coreengine/FileIO/ReplacingFile.h"
#include "coreengine/Templates/MemoryStream.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace
{
// Fills a separate String and moves it in at the end, so the bytes are complete before `text`
// changes.
void AssignBytes(String& text, const void* data, std::size_t size)
{
    String made;
    made.Allocate(static_cast<unsigned>(size));
    if (size)
        std::memcpy(made.m_pStr, data, size);
    text = std::move(made);
}

int LoadTextFromDisk(const char* path, String& text)
{
    CDiskFile file;
    std::uint32_t size = 0;
    if (!file.Open(path, CDiskFile::kRead) || !file.GetSize(&size))
        return 0;
    std::vector<char> bytes(size);
    unsigned count = 0;
    // Read also returns 1 when it stops early at the end of the file, so the count must match as
    // well.
    if (size && (!file.Read(bytes.data(), size, &count) || count != size))
        return 0;
    AssignBytes(text, bytes.data(), bytes.size());
    return 1;
}

// The disk's last-write time in nanoseconds, when the file can be opened for reading.
std::optional<long long> ReadableWriteTime(const char* path)
{
    // Resolved here because stat takes the path literally, while CDiskFile::Open resolves it for
    // itself.
    const std::string resolved = ResolveDiskPath(path);
    CDiskFile file;
    if (!file.Open(resolved.c_str(), CDiskFile::kRead))
        return std::nullopt;
    struct stat status
    {
    };
    if (stat(resolved.c_str(), &status) != 0)
        return std::nullopt;
    return static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
}
} // namespace

int LoadTextFile(const char* path, String& text)
{
    if (!path)
        return 0;
    CMemoryStream stream;
    // The 1 asks for a private buffer, so this short-lived load leaves the shared loader block
    // alone.
    if (LoadGameFile(path, stream, 1))
    {
        AssignBytes(text, stream.GetData(), stream.GetSize());
        return 1;
    }
    return LoadTextFromDisk(path, text);
}

int LoadNameFile(const char* path, String& name)
{
    String text;
    if (!LoadTextFile(path, text))
        return 0;
    const char* pszText = text.c_str();
    int nLength = text.Length();
    // Strips every trailing line end: "W01\r\n\r\n" gives "W01". Line ends inside the text stay.
    while (nLength > 0 && (pszText[nLength - 1] == '\n' || pszText[nLength - 1] == '\r'))
        --nLength;
    name = text.Left(nLength);
    return 1;
}

int SaveTextFile(const char* path, const String& text)
{
    return ReplaceFileContents(path, text.c_str(), static_cast<std::size_t>(text.Length())) ? 1 : 0;
}

String GetCurrentFolder()
{
    std::error_code error;
    // With an error code passed in, a failure gives an empty path, and so an empty String, instead
    // of an exception.
    std::string folder = std::filesystem::current_path(error).string();
    for (char& c : folder)
    {
        if (c == '\\')
            c = '/';
    }
    return String(folder.c_str());
}

int CompareFileDates(const char* a, const char* b)
{
    const bool aExists = a && FileExists(a);
    const bool bExists = b && FileExists(b);
    if (!aExists || !bExists)
        return aExists ? 1 : (bExists ? -1 : 0);
    // A file found only in a package exists but has no write time on disk, so it counts as older
    // than one that can be read there.
    const std::optional<long long> aTime = ReadableWriteTime(a);
    const std::optional<long long> bTime = ReadableWriteTime(b);
    if (!aTime || !bTime)
        return aTime ? 1 : (bTime ? -1 : 0);
    return *aTime > *bTime ? 1 : -1;
}
