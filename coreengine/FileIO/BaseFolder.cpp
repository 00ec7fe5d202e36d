/*
 * Keeps one process-wide folder prefix and cuts it from normalised paths.
 */
#include "coreengine/FileIO/BaseFolder.h"

#include "coreengine/FileIO/PathText.h"

namespace
{
std::string gBaseFolder;
}

void SetBaseFolder(std::string_view folder)
{
    gBaseFolder = NormalizePath(folder);
    // The trailing '/' keeps a base of "C:/Game" from matching "C:/Game2/x".
    if (!gBaseFolder.empty() && gBaseFolder.back() != '/')
        gBaseFolder += '/';
}

const std::string& GetBaseFolder()
{
    return gBaseFolder;
}

std::string_view StripBaseFolder(std::string_view normalizedPath)
{
    if (!gBaseFolder.empty() && StartsWithNoCase(normalizedPath, gBaseFolder))
        normalizedPath.remove_prefix(gBaseFolder.size());
    // The result views the caller's characters and must not outlive them.
    return normalizedPath;
}
