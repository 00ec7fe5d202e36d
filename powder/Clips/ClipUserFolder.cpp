/*
 * Picks the folder for user clips: a folder set through SetClipUserFolder wins, and while none is
 * set each call asks GetSaveFolder afresh.
 */
#include "powder/Clips/ClipUserFolder.h"

#include "powder/App/SaveFolder.h"

namespace
{

std::string gOverride;

std::string WithTrailingSlash(std::string folder)
{
    // An empty folder stays empty, so that it still counts as no override.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string DefaultUserFolder()
{
    String folder;
    GetSaveFolder(folder);
    return std::string(folder.c_str());
}

} // namespace

std::string GetClipUserFolder()
{
    return gOverride.empty() ? DefaultUserFolder() : gOverride;
}

void SetClipUserFolder(std::string_view folder)
{
    gOverride = WithTrailingSlash(std::string(folder));
}
