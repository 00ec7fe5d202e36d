/*
 * Holds one overlay pointer that it does not own, and puts paths into the overlay's form before
 * asking it.
 */
#include "coreengine/FileIO/FileOverlay.h"

#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/PathText.h"

#include <atomic>

namespace
{
std::atomic<const IFileOverlay*> gFileOverlay{nullptr};
}

void SetFileOverlay(const IFileOverlay* overlay)
{
    gFileOverlay.store(overlay);
}

const IFileOverlay* GetFileOverlay()
{
    return gFileOverlay.load();
}

IFileOverlay::EAnswer FindInFileOverlay(const char* path, std::string& diskPath)
{
    // Read once into a local, so a concurrent SetFileOverlay cannot make it null between the test
    // and the call.
    const IFileOverlay* overlay = gFileOverlay.load();
    if (overlay == nullptr || path == nullptr || *path == '\0')
        return IFileOverlay::EAnswer::kNotHeld;
    // Named because StripBaseFolder returns a view into it.
    const std::string normalized = NormalizePath(path);
    return overlay->Find(StripBaseFolder(normalized), diskPath);
}
