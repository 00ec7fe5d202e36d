#include "powder/EditorFiles/EditorOverlay.h"

#include "powder/EditorFiles/EditorDataPath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

constexpr char kDataFolder[] = "Data";
// Worlds, theme, stage, event: an event folder's depth below "Data".
constexpr std::size_t kEventFolderDepth = 4;

CEditorOverlay gEditorOverlay;

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The first `count` components of a path ('/' separators), or the whole path when it has fewer.
std::string_view FirstComponents(std::string_view path, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t k = 0; k < count; ++k)
    {
        const std::size_t slash = path.find('/', end);
        if (slash == std::string_view::npos)
            return path;
        end = slash + 1;
    }
    return path.substr(0, end - 1);
}

} // namespace

const CEditorOverlay::Listing& CEditorOverlay::CurrentListing() const
{
    const std::string& root = GetEditorDataRoot();
    if (m_bListed && m_ListedRoot == root)
        return m_Listing;
    m_Listing.clear();
    m_ListedRoot = root;
    m_bListed = true;
    if (root.empty())
        return m_Listing;
    const fs::path data = fs::path(root) / kDataFolder;
    std::error_code error;
    for (fs::recursive_directory_iterator it(data, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = LowerCase(it->path().lexically_relative(data).generic_string());
        const std::string path = it->path().generic_string();
        // Of names that differ only in case, the first in byte order is read, as the path resolver
        // picks it.
        auto [entry, added] = m_Listing.emplace(name, path);
        if (!added && path < entry->second)
            entry->second = path;
    }
    return m_Listing;
}

void CEditorOverlay::Forget()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_bListed = false;
}

IFileOverlay::EAnswer CEditorOverlay::Find(std::string_view relativePath, std::string& diskPath) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // An overlay the editors never wrote into answers at once.
    const Listing& listing = CurrentListing();
    if (listing.empty())
        return EAnswer::kNotHeld;
    std::string below = CleanRelativePath(relativePath);
    if (below.empty())
        return EAnswer::kNotHeld;
    const bool inEventFolder = !EventFolderOf(below).empty();
    // "Data/..." without its first component and any trailing '/'.
    below = LowerCase(std::string_view(below).substr(std::min(below.size(), sizeof(kDataFolder))));
    if (!below.empty() && below.back() == '/')
        below.pop_back();
    if (const auto held = listing.find(below); held != listing.end())
    {
        diskPath = held->second;
        return EAnswer::kHeld;
    }
    if (inEventFolder && listing.count(std::string(FirstComponents(below, kEventFolderDepth))) != 0)
        return EAnswer::kWithheld;
    return EAnswer::kNotHeld;
}

void InstallEditorOverlay()
{
    gEditorOverlay.Forget();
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

void ForgetEditorOverlayListing()
{
    gEditorOverlay.Forget();
}
