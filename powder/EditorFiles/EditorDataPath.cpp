/*
 * Maps the path of an installed file to its place in the editors' overlay. A path is split into
 * components, checked to lie below "Data" and joined again in a uniform spelling, then appended to
 * the root folder. That root is shared by all callers and must be set first, since an empty root
 * makes the overlay paths come out empty.
 */
#include "powder/EditorFiles/EditorDataPath.h"

#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/PathText.h"

#include <vector>

namespace
{

constexpr std::string_view kOverlayFolder = "Editor/";
constexpr std::string_view kDataFolder = "Data";
constexpr std::string_view kWorldsFolder = "Worlds";
// Data, Worlds, theme, stage, event.
constexpr std::size_t kEventFolderDepth = 5;

std::string gEditorDataRoot;

// The parts are views into the given text, which must outlive them. Empty components vanish:
// "Data//Maps/" gives "Data" and "Maps".
std::vector<std::string_view> Components(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start < path.size())
    {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Components [first, end) joined with '/'.
std::string Join(const std::vector<std::string_view>& parts, std::size_t first, std::size_t end)
{
    std::string joined;
    for (std::size_t i = first; i < end; ++i)
    {
        if (i > first)
            joined += '/';
        joined += parts[i];
    }
    return joined;
}

// A leading '/' is looked for in the raw text because splitting drops it: "/Data/a" would
// otherwise pass as "Data/a".
bool IsInstalledFilePath(std::string_view relative, const std::vector<std::string_view>& parts)
{
    if (relative.empty() || relative.front() == '/' || parts.empty() || !EqualsNoCase(parts[0], kDataFolder))
        return false;
    for (std::string_view part : parts)
    {
        if (part == "." || part == "..")
            return false;
    }
    return true;
}

} // namespace

void SetEditorDataRoot(const String& playerFolder)
{
    gEditorDataRoot = NormalizePath(playerFolder.c_str());
    // An empty folder must end here, before back() is called and before "Editor/" could turn it
    // into a relative root.
    if (gEditorDataRoot.empty())
        return;
    if (gEditorDataRoot.back() != '/')
        gEditorDataRoot += '/';
    gEditorDataRoot += kOverlayFolder;
}

const std::string& GetEditorDataRoot()
{
    return gEditorDataRoot;
}

std::string CleanRelativePath(std::string_view relativePath)
{
    const auto parts = Components(relativePath);
    if (!IsInstalledFilePath(relativePath, parts))
        return {};
    // The overlay's own "Data" folder is always spelt alike, so one look tells whether it exists.
    std::string clean = std::string(kDataFolder);
    // Only the first component changes its spelling: "data//Maps/a.xml" becomes "Data/Maps/a.xml".
    if (parts.size() > 1)
        clean += '/' + Join(parts, 1, parts.size());
    // The joining loses a final '/', so it is put back; PrepareEditorFile recognises a folder's
    // path by it and refuses it.
    if (relativePath.back() == '/')
        clean += '/';
    return clean;
}

std::string InstallRelativePath(const char* installPath)
{
    if (installPath == nullptr)
        return {};
    const std::string normalized = NormalizePath(installPath);
    return CleanRelativePath(StripBaseFolder(normalized));
}

std::string EditorDataPathOfRelative(std::string_view relativePath)
{
    // Cleaning a path that is already clean gives the same text, so results of InstallRelativePath
    // can be passed in.
    const std::string clean = CleanRelativePath(relativePath);
    if (gEditorDataRoot.empty() || clean.empty())
        return {};
    return gEditorDataRoot + clean;
}

String EditorDataPath(const String& installPath)
{
    const std::string relative = InstallRelativePath(installPath.c_str());
    if (relative.empty())
        return String();
    return String(EditorDataPathOfRelative(relative).c_str());
}

std::string EventFolderOf(std::string_view relativePath)
{
    const auto parts = Components(relativePath);
    // The count is tested first, which makes the two index accesses valid.
    // "Data/Worlds/T/S/E/a.xml" has six parts and yields "Data/Worlds/T/S/E"; the folder alone has
    // five and yields nothing. Dot components are not looked for here, so the path should already
    // be cleaned.
    if (parts.size() <= kEventFolderDepth || !EqualsNoCase(parts[0], kDataFolder) ||
        !EqualsNoCase(parts[1], kWorldsFolder))
        return {};
    return std::string(kDataFolder) + '/' + Join(parts, 1, kEventFolderDepth);
}
