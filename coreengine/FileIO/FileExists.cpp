/*
 * Asks the overlay, then the packages, then the disk, and stops at the first that decides.
 * Verdicts on a non-empty path pass through Answer, which logs them under the path as the caller
 * gave it.
 */
#include "coreengine/FileIO/FileExists.h"

#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/FileOverlay.h"
#include "coreengine/FileIO/FileRequestLog.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/PathResolver.h"
#include "coreengine/FileIO/PathText.h"

#include <string>

namespace
{
int Answer(const char* path, const char* answer, int exists)
{
    LogFileRequest("exists", answer, path);
    return exists;
}
} // namespace

int FileExists(const char* path)
{
    if (path == nullptr || *path == '\0')
        return 0;
    std::string overlayPath;
    switch (FindInFileOverlay(path, overlayPath))
    {
    case IFileOverlay::EAnswer::kHeld:
        return Answer(path, "overlay", 1);
    case IFileOverlay::EAnswer::kWithheld:
        return Answer(path, "withheld", 0);
    case IFileOverlay::EAnswer::kNotHeld:
        break;
    }
    std::string relative(StripBaseFolder(NormalizePath(path)));
    // The base folder itself, given with its trailing separator, strips to nothing and counts as
    // missing; back() below also needs at least one character.
    if (relative.empty())
        return Answer(path, "missing", 0);
    if (relative.back() == '/')
    {
        // Both lookups take the folder without its '/': "Data/Worlds/" is asked for as
        // "Data/Worlds".
        relative.pop_back();
        if (FindInPackages(relative.c_str()) != nullptr)
            return Answer(path, "package", 1);
        return DiskFolderExists(relative) ? Answer(path, "disk", 1) : Answer(path, "missing", 0);
    }
    if (ExistsInPackages(relative.c_str()) == 1)
        return Answer(path, "package", 1);
    return DiskPathExists(relative) ? Answer(path, "disk", 1) : Answer(path, "missing", 0);
}
