/*
 * Turns a folder on disk into package entries, depth first, with siblings ordered by name.
 * AddFolderTree checks the folder, adds the prefix's own folders and hands over to AddChildren,
 * which calls itself for each subfolder. File contents are not read here; the writer gets the
 * paths.
 */
#include "tools/packer/FolderTree.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace packer
{
namespace
{

std::vector<std::filesystem::directory_entry> SortedChildren(const std::filesystem::path& folder,
                                                             std::error_code& ec)
{
    std::vector<std::filesystem::directory_entry> children;
    // Listing errors are reported in ec instead of thrown; a failed step ends the loop and leaves
    // ec set for the caller.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        children.push_back(*it);
    std::sort(children.begin(), children.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return children;
}

bool AddChildren(PackageWriter& writer, const std::filesystem::path& folder, const std::string& prefix,
                 std::string& error)
{
    std::error_code ec;
    const auto children = SortedChildren(folder, ec);
    if (ec)
    {
        error = "cannot list " + folder.string() + ": " + ec.message();
        return false;
    }
    for (const auto& child : children)
    {
        const std::string name = prefix + child.path().filename().string();
        // What is neither a folder nor a regular file is skipped without an error.
        if (child.is_directory(ec))
        {
            writer.AddFolder(name);
            if (!AddChildren(writer, child.path(), name + "/", error))
                return false;
        }
        else if (child.is_regular_file(ec))
        {
            writer.AddFileFromDisk(name, child.path());
        }
    }
    return true;
}

} // namespace

bool AddFolderTree(PackageWriter& writer, const std::filesystem::path& folder, std::string_view prefix,
                   std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
    {
        error = folder.string() + " is not a folder";
        return false;
    }
    std::string base;
    // Data/XML adds Data/ and then Data/XML/, parents first; empty pieces, as in a double slash,
    // are dropped.
    for (std::size_t start = 0; start < prefix.size();)
    {
        std::size_t end = prefix.find('/', start);
        if (end == std::string_view::npos)
            end = prefix.size();
        if (end > start)
        {
            base.append(prefix.substr(start, end - start)).append("/");
            writer.AddFolder(base);
        }
        start = end + 1;
    }
    return AddChildren(writer, folder, base, error);
}

} // namespace packer
