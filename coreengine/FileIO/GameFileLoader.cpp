/*
 * Loads a whole game file into a CMemoryStream. LoadGameFile empties the stream, asks the overlay,
 * then the packages through LoadFromPack, then the disk, and logs where the bytes came from. The
 * package and disk routes both get their buffer from ChooseBuffer, which gives out the shared
 * gLoaderMemory block or a new aligned one, and pass it to the stream with Attach. A failed
 * package load can end the game, depending on the thread's last error, before the disk is tried.
 */
#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/DiskFile.h"
#include "coreengine/FileIO/FileOverlay.h"
#include "coreengine/FileIO/FileRequestLog.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/PathText.h"
#include "coreengine/Templates/AlignedMemory.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/win32/WinErrors.h"

#include <string>

TLoaderMemory gLoaderMemory;

namespace
{

constexpr char kSourceFile[] = "FileIO\\Packages";
constexpr int kNotFound = -1;

bool IsLoaderBlock(const void* buffer)
{
    return buffer != nullptr && buffer == gLoaderMemory.pData;
}

// For buffers that never reached a stream. The shared block is skipped because it belongs to
// gLoaderMemory and serves later loads.
void ReleaseBuffer(void* buffer)
{
    if (!IsLoaderBlock(buffer))
        AlignedFree(buffer);
}

// The loader block when the caller allows it and it is large enough, else a new aligned block.
void* ChooseBuffer(const char* function, std::uint32_t size, int privateBuffer, std::uint32_t& capacity)
{
    // A 64 KB loader block serves a 40 KB file, while an 80 KB file gets its own allocation. Data
    // in the shared block lasts only until the next load that reuses it; callers that keep it
    // longer must ask for a private buffer.
    if (privateBuffer == 0 && gLoaderMemory.pData != nullptr && gLoaderMemory.nSize >= size)
    {
        capacity = gLoaderMemory.nSize;
        return gLoaderMemory.pData;
    }
    capacity = size;
    void* buffer = AlignedAlloc(size);
    if (buffer == nullptr)
        DebugLogAt(function, kSourceFile, __LINE__, "Unable to allocate %d bytes", static_cast<int>(size));
    return buffer;
}

int FindNewestHolder(const char* name, std::uint32_t& size)
{
    // Walks back from the package opened last, so a patch overrides the packages opened before it.
    for (int i = static_cast<int>(gPackageFiles.size()) - 1; i >= 0; --i)
    {
        // The null buffer asks for the entry's size alone; ExtractInto calls Extract again with a
        // real buffer.
        void* noBuffer = nullptr;
        if (gPackageFiles[static_cast<std::size_t>(i)]->Extract(name, &noBuffer, &size) == 1)
            return i;
    }
    return kNotFound;
}

bool ExtractInto(CZipFile& package, const char* name, std::uint32_t size, int privateBuffer,
                 CMemoryStream& stream)
{
    // An empty entry is a successful load that needs no buffer and leaves the stream empty.
    if (size == 0)
    {
        stream.Free();
        return true;
    }
    std::uint32_t capacity = 0;
    void* buffer = ChooseBuffer("LoadFromPack", size, privateBuffer, capacity);
    if (buffer == nullptr)
        return false;
    if (package.Extract(name, &buffer, &capacity) == 1)
    {
        // Freed only after the extraction succeeded, so a failed one leaves the stream attached to
        // what it had.
        stream.Free();
        // The file's size is attached, not the capacity, which is the whole block's length when
        // the shared block is used.
        stream.Attach(buffer, size);
        return true;
    }
    ReleaseBuffer(buffer);
    return false;
}

// `holder` is an index into gPackageFiles: 0 is the package opened first, and kNotFound (-1) does
// not match it. With any other error this returns, and LoadGameFile goes on to the disk.
void EndGameOnLoadFailure(int holder)
{
    const DWORD error = GetLastError();
    if (error == ERROR_DEVICE_REMOVED && holder == 0)
    {
        DebugLogAt("LoadFromPack", kSourceFile, __LINE__,
                   "ERROR_DEVICE_REMOVED for main pack, quitting to dashboard");
        QuitToDashboard();
    }
    if (error == ERROR_DISK_CORRUPT || error == ERROR_FILE_CORRUPT)
        ShowFatalMessage(kCorruptDataMessage);
}

int LoadFromDisk(const std::string& path, CMemoryStream& stream, int privateBuffer)
{
    CDiskFile file;
    std::uint32_t size = 0;
    if (file.Open(path.c_str(), CDiskFile::kRead) == 0 || file.GetSize(&size) == 0)
        return 0;
    // Succeeds without touching the stream, so the stream must already be empty, as LoadGameFile
    // makes it.
    if (size == 0)
        return 1;
    // This only logs; ChooseBuffer then allocates a block of the file's own size.
    if (privateBuffer == 0 && gLoaderMemory.pData != nullptr && size > gLoaderMemory.nSize)
        DebugLogAt("LoadGameFile", kSourceFile, __LINE__, "File %s doesn't fit in loader memory (%d bytes)",
                   path.c_str(), static_cast<int>(size));
    std::uint32_t capacity = 0;
    void* buffer = ChooseBuffer("LoadGameFile", size, privateBuffer, capacity);
    if (buffer == nullptr)
        return 0;
    unsigned got = 0;
    if (file.Read(buffer, size, &got) == 0 || got != size)
    {
        ReleaseBuffer(buffer);
        return 0;
    }
    stream.Attach(buffer, size);
    return 1;
}

} // namespace

int LoadFromPack(const char* name, CMemoryStream& stream, int privateBuffer)
{
    if (name == nullptr || gPackageFiles.empty())
        return 0;
    const std::string entry(StripBaseFolder(NormalizePath(name)));
    // Cleared so that EndGameOnLoadFailure does not act on an error left by an earlier call.
    SetLastError(ERROR_SUCCESS);
    std::uint32_t size = 0;
    const int holder = FindNewestHolder(entry.c_str(), size);
    if (holder != kNotFound && ExtractInto(*gPackageFiles[static_cast<std::size_t>(holder)], entry.c_str(),
                                           size, privateBuffer, stream))
        return 1;
    EndGameOnLoadFailure(holder);
    return 0;
}

int LoadGameFile(const char* path, CMemoryStream& stream, int privateBuffer)
{
    if (path == nullptr)
        return 0;
    const std::string normalized = NormalizePath(path);
    stream.Free();
    std::string overlayPath;
    switch (FindInFileOverlay(normalized.c_str(), overlayPath))
    {
    case IFileOverlay::EAnswer::kHeld:
    {
        // The overlay's answer is final: a held file that cannot be read fails the load and does
        // not fall back to the install.
        const int loaded = LoadFromDisk(overlayPath, stream, privateBuffer);
        LogFileRequest("load", loaded ? "overlay" : "missing", normalized.c_str());
        return loaded;
    }
    case IFileOverlay::EAnswer::kWithheld:
        LogFileRequest("load", "withheld", normalized.c_str());
        return 0;
    case IFileOverlay::EAnswer::kNotHeld:
        break;
    }
    if (LoadFromPack(normalized.c_str(), stream, privateBuffer) == 1)
    {
        LogFileRequest("load", "package", normalized.c_str());
        return 1;
    }
    const int loaded = LoadFromDisk(normalized, stream, privateBuffer);
    LogFileRequest("load", loaded ? "disk" : "missing", normalized.c_str());
    return loaded;
}

void AllocateLoaderMemory()
{
    // Allocates nothing; while gLoaderMemory.pData is null, ChooseBuffer gives each load its own
    // block.
    DebugLogAt("AllocateLoaderMemory", kSourceFile, __LINE__, "Skipping AllocateLoaderMemory");
}

int FreeLoaderMemory()
{
    if (gLoaderMemory.pData == nullptr)
        return 0;
    // CMemoryStream keeps its own pointer to the block, which must be cleared before the memory is
    // freed.
    if (CMemoryStream::GetSharedLoaderBlock() == gLoaderMemory.pData)
        CMemoryStream::SetSharedLoaderBlock(nullptr);
    AlignedFree(gLoaderMemory.pData);
    // Reset so that ChooseBuffer cannot give out the freed block and a second call returns 0.
    gLoaderMemory = TLoaderMemory{};
    return 1;
}
