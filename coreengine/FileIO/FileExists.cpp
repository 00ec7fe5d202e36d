#include "coreengine/FileIO/FileExists.h"

#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/FileOverlay.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/PathResolver.h"
#include "coreengine/FileIO/PathText.h"

#include <string>

int FileExists(const char* path)
{
    if (path == nullptr || *path == '\0')
        return 0;
    std::string overlayPath;
    switch (FindInFileOverlay(path, overlayPath))
    {
    case IFileOverlay::EAnswer::kHeld:
        return 1;
    case IFileOverlay::EAnswer::kWithheld:
        return 0;
    case IFileOverlay::EAnswer::kNotHeld:
        break;
    }
    std::string relative(StripBaseFolder(NormalizePath(path)));
    if (relative.empty())
        return 0;
    if (relative.back() == '/')
    {
        relative.pop_back();
        return (FindInPackages(relative.c_str()) != nullptr || DiskFolderExists(relative)) ? 1 : 0;
    }
    return (ExistsInPackages(relative.c_str()) == 1 || DiskPathExists(relative)) ? 1 : 0;
}
