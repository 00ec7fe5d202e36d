#include "powder/EditorFiles/EditorOverlay.h"

#include "coreengine/FileIO/PathResolver.h"
#include "powder/EditorFiles/EditorDataPath.h"

#include <sys/stat.h>

namespace
{

CEditorOverlay gEditorOverlay;

// The overlay's "Data" folder is made with this spelling, so a plain look at the disk answers; an
// overlay the editors never wrote into costs one such look per read.
bool OverlayHasData()
{
    const std::string folder = GetEditorDataRoot() + "Data";
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

IFileOverlay::EAnswer CEditorOverlay::Find(std::string_view relativePath, std::string& diskPath) const
{
    const std::string overlayPath = EditorDataPathOfRelative(relativePath);
    if (overlayPath.empty() || !OverlayHasData())
        return EAnswer::kNotHeld;
    std::string resolved = ResolveDiskPath(overlayPath);
    if (DiskPathExists(resolved))
    {
        diskPath = std::move(resolved);
        return EAnswer::kHeld;
    }
    const std::string eventFolder = EventFolderOf(CleanRelativePath(relativePath));
    if (!eventFolder.empty() && DiskFolderExists(GetEditorDataRoot() + eventFolder))
        return EAnswer::kWithheld;
    return EAnswer::kNotHeld;
}

void InstallEditorOverlay()
{
    SetFileOverlay(&gEditorOverlay);
}

void RemoveEditorOverlay()
{
    if (GetFileOverlay() == &gEditorOverlay)
        SetFileOverlay(nullptr);
}

bool IsEditorOverlayInstalled()
{
    return GetFileOverlay() == &gEditorOverlay;
}
