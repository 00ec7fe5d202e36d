/*
 * Turns engine paths into disk paths by asking for the exact spelling first and reading folders
 * only when that fails. ResolveComponents then works from the left, and each component it settles
 * becomes part of the folder in which the next one is looked up. The folder search uses the same
 * listing, filtered through the wildcard matcher. Nothing is remembered between calls, so the
 * result describes the disk at the time of the call.
 */
#include "coreengine/FileIO/PathResolver.h"

#include "coreengine/FileIO/PathText.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace
{

struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// stat follows symbolic links, so a link to nothing counts as absent, and so does a path that stat
// cannot reach for lack of permission.
bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// An empty folder means the current directory. A folder that cannot be opened gives an empty list,
// which callers treat as "no match". readdir promises no order, so callers choose by comparing
// names.
std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    DirHandle dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir.get()))
    {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

std::optional<std::string> FindNameNoCase(const std::string& folder, std::string_view wanted)
{
    std::optional<std::string> best;
    for (std::string& name : ListFolder(folder))
    {
        // When several names differ only in case, the smallest in byte order wins whatever order
        // the folder lists them in: "DATA" is taken before "Data".
        if (EqualsNoCase(name, wanted) && (!best || name < *best))
            best = std::move(name);
    }
    return best;
}

std::string Join(const std::string& folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

// Empty pieces are dropped, so "a//b/" gives "a" and "b". The views point into the caller's text,
// which must outlive them.
std::vector<std::string_view> SplitComponents(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size())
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

// The path must not be empty, because front() and back() are read; both callers return before
// that. With "Data/Worlds" on disk, "data/worlds/new.txt" becomes "Data/Worlds/new.txt".
std::string ResolveComponents(const std::string& normalized)
{
    std::string resolved = normalized.front() == '/' ? "/" : "";
    const auto parts = SplitComponents(normalized);
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        const std::string exact = Join(resolved, parts[i]);
        // "." and ".." are kept as they are, since ListFolder leaves them out and a search could
        // not find them.
        if (parts[i] == "." || parts[i] == ".." || Exists(exact))
        {
            resolved = exact;
            continue;
        }
        const auto match = FindNameNoCase(resolved, parts[i]);
        if (!match)
        {
            // Nothing can exist below a missing component, so the rest is appended as spelled
            // without further lookups.
            for (std::size_t rest = i; rest < parts.size(); ++rest)
                resolved = Join(resolved, parts[rest]);
            break;
        }
        resolved = Join(resolved, *match);
    }
    // Splitting lost the trailing slash, so it is put back for callers that named a folder that
    // way.
    if (normalized.back() == '/' && resolved.back() != '/')
        resolved += '/';
    return resolved;
}

// "Data/Worlds/S01_*" gives "Data/Worlds", "S01_*" gives "." and "/S01_*" gives "/".
std::string FolderOf(std::string_view normalized)
{
    const std::size_t slash = normalized.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? "/" : std::string(normalized.substr(0, slash));
}

} // namespace

std::string ResolveDiskPath(std::string_view path)
{
    std::string normalized = NormalizePath(path);
    if (normalized.empty() || Exists(normalized))
        return normalized;
    return ResolveComponents(normalized);
}

// A path that exists as spelled is looked up once; one that needs its case resolved, once more.
bool DiskPathExists(std::string_view path)
{
    const std::string normalized = NormalizePath(path);
    if (normalized.empty())
        return false;
    if (Exists(normalized))
        return true;
    const std::string resolved = ResolveComponents(normalized);
    // An unchanged path has already failed the lookup above, so it is not tried again.
    return resolved != normalized && Exists(resolved);
}

bool DiskFolderExists(std::string_view path)
{
    struct stat st;
    return !path.empty() && stat(ResolveDiskPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MatchesWildcardNoCase(std::string_view name, std::string_view pattern)
{
    // Iterative match with backtracking to the last '*': linear in practice, never recursive.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size())
    {
        if (p < pattern.size() &&
            (pattern[p] == '?' || EqualsNoCase(name.substr(n, 1), pattern.substr(p, 1))))
        {
            ++n;
            ++p;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            // The '*' first stands for an empty run. Each later mismatch returns here and
            // lengthens the run by one character: for "Hub" against "*b", the run grows to "Hu"
            // before 'b' matches.
            starP = p++;
            starN = n;
        }
        else if (starP != std::string_view::npos)
        {
            p = starP + 1;
            n = ++starN;
        }
        else
        {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain in the pattern.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::optional<std::string> FindFirstDiskFolder(std::string_view pattern)
{
    const std::string normalized = NormalizePath(pattern);
    if (normalized.empty() || normalized.back() == '/')
        return std::nullopt;
    const std::string folder = ResolveDiskPath(FolderOf(normalized));
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole pattern is the name
    // part.
    const std::string_view namePattern = std::string_view(normalized).substr(normalized.rfind('/') + 1);
    std::optional<std::string> best;
    for (std::string& name : ListFolder(folder))
    {
        if (name.front() == '.' || !MatchesWildcardNoCase(name, namePattern))
            continue;
        // Comparing names before calling stat means only an entry that would become the new best
        // costs a disk access.
        if (best && CompareNoCase(name, *best) >= 0)
            continue;
        struct stat st;
        if (stat(Join(folder, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            best = std::move(name);
    }
    return best;
}
