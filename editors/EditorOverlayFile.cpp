/*
 * Prepares the overlay file for an installed path and resolves its disk name, returning an empty
 * path unresolved.
 */
#include "editors/EditorOverlayFile.h"

#include "coreengine/FileIO/PathResolver.h"
#include "powder/EditorFiles/EditorFileWrite.h"

String OverlayFileOf(const String& installPath)
{
    const String path = PrepareEditorFile(installPath);
    if (path.IsEmpty())
        return path;
    return String(ResolveDiskPath(path.c_str()).c_str());
}
