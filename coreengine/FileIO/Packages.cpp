/*
 * Keeps the open packages in gPackageFiles in opening order and answers name and pattern queries
 * against them. OpenGamePackages opens the main package and then the numbered patches, each
 * through OpenGameDataPackage. Lookups walk the list backwards, so a match in a later patch is
 * found before one in an earlier package. The list has no lock, so opening and closing must not
 * overlap with lookups on other threads.
 */
#include "coreengine/FileIO/Packages.h"

#include "coreengine/FileIO/FileRequestLog.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/PackageProblem.h"
#include "coreengine/FileIO/PathResolver.h"
#include "coreengine/FileIO/PathText.h"
#include "platform/win32/WinErrors.h"

#include <cstdio>
#include <string>

std::vector<std::unique_ptr<CZipFile>> gPackageFiles;

namespace
{

constexpr char kSourceFile[] = "FileIO\\Packages";

bool IsOpenAlready(const char* path)
{
    for (const auto& package : gPackageFiles)
    {
        if (EqualsNoCase(package->GetName(), path))
            return true;
    }
    return false;
}

// The folder part of a package path, with its trailing '/', or empty.
std::string FolderOfPackage(const char* path)
{
    const std::string normalized = NormalizePath(path);
    const std::size_t slash = normalized.rfind('/');
    // "Data/main.pak" gives "Data/" and a bare "main.pak" gives an empty folder, so patches are
    // looked for beside the main package.
    return slash == std::string::npos ? std::string() : normalized.substr(0, slash + 1);
}

// The log is no place for this: a game without its package starts from the disk and looks empty,
// and the player has to learn why.
void ReportPackageProblem(const char* path)
{
    const std::string reason = WhyPackageDidNotOpen(path);
    if (reason.empty())
        return;
    std::fprintf(stderr, "%s: %s\n", path, reason.c_str());
    std::fflush(stderr);
}

// Acts on the last error the failed open left behind. Any other error, such as a plain missing
// file, just returns, and the caller reports 0.
void EndGameOnOpenFailure(const char* path)
{
    const DWORD error = GetLastError();
    if (error == ERROR_DEVICE_REMOVED)
    {
        DebugLogAt("OpenGameDataPackage", kSourceFile, __LINE__,
                   "%s: ERROR_DEVICE_REMOVED with hnd == 0, quitting to dashboard", path);
        QuitToDashboard();
    }
    if (error == ERROR_DISK_CORRUPT || error == ERROR_FILE_CORRUPT)
        ShowFatalMessage(kCorruptDataMessage);
}

} // namespace

int OpenGamePackages(const char* path)
{
    // No path means no packages are wanted, which counts as success here, although
    // OpenGameDataPackage answers 0 for null.
    if (path == nullptr)
        return 1;
    if (OpenGameDataPackage(path) == 0)
        return 0;
    const std::string folder = FolderOfPackage(path);
    for (int patch = 0; patch < kMaxPatchPackages; ++patch)
    {
        const std::string name = folder + "patch" + std::to_string(patch) + ".pak";
        // Patches must be numbered without gaps: with patch0.pak and patch2.pak present, the loop
        // stops at patch1.pak and patch2.pak stays closed. A patch that does not open does not
        // fail the call.
        if (OpenGameDataPackage(name.c_str()) == 0)
            break;
    }
    return 1;
}

int OpenGameDataPackage(const char* path, PackageFileHandle handle)
{
    if (path == nullptr)
        return 0;
    // Opening a package again succeeds without a second entry, which also keeps its place in the
    // search order.
    if (IsOpenAlready(path))
        return 1;
    gPackageFiles.push_back(std::make_unique<CZipFile>());
    // Cleared so that EndGameOnOpenFailure does not act on an error from before this open.
    SetLastError(ERROR_SUCCESS);
    CZipFile& package = *gPackageFiles.back();
    const int opened = handle != kNoPackageHandle ? package.OpenHandle(path, handle) : package.Open(path);
    if (opened == 1)
        return 1;
    // Removes the entry added above, so the list holds only packages that opened.
    gPackageFiles.pop_back();
    // A failed open by handle is left to the caller: no message is printed and the game is not
    // ended.
    if (handle == kNoPackageHandle)
    {
        ReportPackageProblem(path);
        EndGameOnOpenFailure(path);
    }
    return 0;
}

int CheckPackageList(const char*)
{
    return 0;
}

void CloseGamePackages()
{
    gPackageFiles.clear();
}

int ExistsInPackages(const char* name)
{
    for (auto it = gPackageFiles.rbegin(); it != gPackageFiles.rend(); ++it)
    {
        if ((*it)->Exists(name) == 1)
            return 1;
    }
    return 0;
}

const char* FindInPackages(const char* pattern)
{
    if (pattern == nullptr)
        return nullptr;
    const std::string stripped(StripBaseFolder(NormalizePath(pattern)));
    for (auto it = gPackageFiles.rbegin(); it != gPackageFiles.rend(); ++it)
    {
        if (const char* found = (*it)->FindFirst(stripped.c_str()))
        {
            // The log gets the pattern as the caller wrote it, while the packages are asked for
            // the stripped form.
            LogFileRequest("find", "package", pattern);
            return found;
        }
    }
    LogFileRequest("find", "missing", pattern);
    return nullptr;
}

const char* FindFirstGameFolder(const char* pattern)
{
    // Owns the returned characters: the pointer holds until this thread's next call finds a
    // folder, so callers must copy a name they want to keep.
    thread_local std::string folder;
    if (pattern == nullptr)
        return nullptr;
    if (const char* entry = FindInPackages(pattern))
    {
        std::string_view name(entry);
        if (!name.empty())
            name.remove_suffix(1); // the folder entry's trailing '/'
        // "Data/Worlds/W01_Sample/" has lost its last '/' by now, so the part after the last
        // separator is "W01_Sample". With that '/' still there, the name would come out empty.
        const std::size_t slash = name.find_last_of("/\\");
        folder = slash == std::string_view::npos ? name : name.substr(slash + 1);
        LogFileRequest("folder", "package", pattern);
        return folder.c_str();
    }
    // FindInPackages has already logged a "find" line, so one call here leaves two lines in the
    // log, the second marked "folder".
    const auto onDisk = FindFirstDiskFolder(pattern);
    if (!onDisk)
    {
        LogFileRequest("folder", "missing", pattern);
        return nullptr;
    }
    folder = *onDisk;
    LogFileRequest("folder", "disk", pattern);
    return folder.c_str();
}
