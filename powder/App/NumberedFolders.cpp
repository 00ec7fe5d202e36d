/*
 * Finds a numbered folder's name by wildcard, asking the packages first and the disk only when
 * they have no match. The disk folder is listed once per object and that list is kept for later
 * numbers. Both routes put the answer in m_Found, whose text Find returns.
 */
#include "powder/App/NumberedFolders.h"

#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/PathResolver.h"
#include "coreengine/FileIO/PathText.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

std::vector<std::string> ListDiskEntries(const String& folder, bool bFoldersOnly)
{
    std::vector<std::string> names;
    std::string path = NormalizePath(folder.c_str());
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::string resolved = ResolveDiskPath(path);
    std::error_code error;
    for (std::filesystem::directory_iterator it(resolved.empty() ? "." : resolved, error), end;
         !error && it != end; it.increment(error))
    {
        // Kept apart from the loop's error, so an entry whose kind cannot be read is skipped and
        // the listing goes on.
        std::error_code kindError;
        if (bFoldersOnly && !it->is_directory(kindError))
            continue;
        std::string name = it->path().filename().string();
        if (!name.empty() && (!bFoldersOnly || name.front() != '.'))
            names.push_back(std::move(name));
    }
    return names;
}

CNumberedFolders::CNumberedFolders(const String& base, const char* prefix) : m_strBase(base), m_Prefix(prefix)
{
}

const char* CNumberedFolders::Find(int number)
{
    char pattern[32];
    // At least two digits: prefix "stage" and 3 give "stage03_*", and 12 gives "stage12_*".
    std::snprintf(pattern, sizeof(pattern), "%s%02d_*", m_Prefix.c_str(), number);
    const String fullPattern = m_strBase + pattern;
    if (const char* entry = FindInPackages(fullPattern.c_str()))
    {
        // A folder entry: its last component without the trailing '/'.
        std::string_view name(entry);
        if (!name.empty() && name.back() == '/')
            name.remove_suffix(1);
        const std::size_t slash = name.find_last_of("/\\");
        m_Found = slash == std::string_view::npos ? name : name.substr(slash + 1);
        return m_Found.c_str();
    }
    if (!m_bListed)
    {
        m_DiskFolders = ListDiskEntries(m_strBase, true);
        // A flag rather than a test for an empty list, so that a folder without sub-folders is not
        // listed again.
        m_bListed = true;
    }
    const std::string* best = nullptr;
    for (const std::string& name : m_DiskFolders)
    {
        // The directory iterator promises no order, so the lowest name is picked here.
        if (MatchesWildcardNoCase(name, pattern) && (!best || CompareNoCase(name, *best) < 0))
            best = &name;
    }
    if (!best)
        return nullptr;
    m_Found = *best;
    return m_Found.c_str();
}
