#include "powder/Clips/ClipUserFolder.h"

#include <cstdlib>

namespace
{

constexpr char kGameFolderName[] = "RozarEzadeviz/";

std::string gOverride;

std::string WithTrailingSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string DefaultUserFolder()
{
    if (const char* pData = std::getenv("XDG_DATA_HOME"); pData && *pData)
        return WithTrailingSlash(pData) + kGameFolderName;
    if (const char* pHome = std::getenv("HOME"); pHome && *pHome)
        return WithTrailingSlash(pHome) + ".local/share/" + kGameFolderName;
    return std::string();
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
