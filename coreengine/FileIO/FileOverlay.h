#pragma once

#include <string>
#include <string_view>

// A layer of files that reads see in front of the installed content (packages, then the disk). The
// engine has none of its own: the game installs one when it runs with its editors' files, and
// without one every read sees the install only.
//
// Paths given to the overlay are normalised ('/' separators) and relative to the base folder, as
// the packages name their entries ("Data/Worlds/W01_Sample/..."); a path outside the base folder
// stays absolute and is the overlay's to refuse.
class IFileOverlay
{
public:
    enum class EAnswer
    {
        // The overlay has nothing to say of the path: read the install.
        kNotHeld,
        // The file is in the overlay: read `diskPath` in place of the install.
        kHeld,
        // The overlay holds the path's folder whole and the path is not in it (a file the editors
        // deleted): the install's copy is hidden.
        kWithheld,
    };

    virtual ~IFileOverlay() = default;
    virtual EAnswer Find(std::string_view relativePath, std::string& diskPath) const = 0;
};

// Installs the overlay (null removes it); the caller keeps it alive while installed. Install it before
// other threads read files: readers on other threads see the change only at their next read.
void SetFileOverlay(const IFileOverlay* overlay);
const IFileOverlay* GetFileOverlay();

// What the installed overlay says of an engine path (either separator, absolute below the base
// folder or relative to it); kNotHeld when none is installed.
IFileOverlay::EAnswer FindInFileOverlay(const char* path, std::string& diskPath);
