/*
 * Saves and deletes files in the editors' overlay. The operations first go through
 * PrepareEditorFile, which maps the installed path, brings in the whole event folder if the
 * overlay lacks it, and makes the parent folders. Only then is the target replaced or removed. The
 * overlay's listing is dropped both before the preparation and after the change, so that a listing
 * made in between does not outlive the write.
 */
#include "powder/EditorFiles/EditorFileWrite.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/FileIO/BaseFolder.h"
#include "coreengine/FileIO/Packages.h"
#include "coreengine/FileIO/PathResolver.h"
#include "coreengine/FileIO/PathText.h"
#include "coreengine/FileIO/ReplacingFile.h"
#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/XML/XMLWriter.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/EditorFiles/EditorOverlay.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

constexpr char kSource[] = "EditorFileWrite";
// Appended to the target's own name, so the temporary folder is its sibling and the final rename
// stays within one parent folder.
constexpr char kCopySuffix[] = ".copy";

using NameSet = std::set<std::string, NoCaseLess>;

void AddPackageFiles(const std::string& eventFolder, NameSet& names)
{
    const std::string prefix = eventFolder + "/";
    for (const auto& package : gPackageFiles)
    {
        package->ForEachEntry(
            [&](const char* name, std::uint32_t)
            {
                const std::string_view entry = name;
                // The length test leaves out the folder's own entry, and a final '/' marks a
                // folder inside it. What remains is stored relative: "Data/Worlds/T/S/E/a.xml"
                // becomes "a.xml".
                if (entry.size() > prefix.size() && entry.back() != '/' && StartsWithNoCase(entry, prefix))
                    names.emplace(entry.substr(prefix.size()));
            });
    }
}

void AddDiskFiles(const std::string& eventFolder, NameSet& names)
{
    const fs::path folder = ResolveDiskPath(GetBaseFolder() + eventFolder);
    std::error_code error;
    // The error code forms keep the walk from throwing; an event folder that is absent on disk, as
    // when it lives only in packages, simply adds no names.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // A separate code, so that failing to query one entry does not end the walk through the
        // loop's own error test.
        std::error_code kindError;
        // The generic form uses '/' on every platform, so a disk name equals the package name of
        // the same file and the set keeps only one.
        if (it->is_regular_file(kindError))
            names.emplace(it->path().lexically_relative(folder).generic_string());
    }
}

// Every file of the installed event folder, named relative to it, each name once whatever its case.
NameSet InstalledEventFiles(const std::string& eventFolder)
{
    NameSet names;
    // The set keeps the first spelling it receives, so a file found in both places is copied under
    // the package's spelling.
    AddPackageFiles(eventFolder, names);
    AddDiskFiles(eventFolder, names);
    return names;
}

bool MakeFolders(const std::string& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    // A folder that already exists is no error, so callers need not test for it.
    if (!error)
        return true;
    DebugLogAt("MakeFolders", kSource, __LINE__, "cannot make %s: %s", folder.c_str(),
               error.message().c_str());
    return false;
}

std::string ParentOf(const std::string& path)
{
    // The search starts before the last character, so a final '/' does not count: both "a/b" and
    // "a/b/" give "a". A path without a folder part gives an empty string.
    const std::size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool CopyInstalledFile(const std::string& installPath, const std::string& copyPath)
{
    // The file passes through memory because its source may be a package entry, which a plain disk
    // copy could not reach.
    CMemoryStream bytes;
    if (!LoadGameFile(installPath.c_str(), bytes, 1))
    {
        DebugLogAt("CopyInstalledFile", kSource, __LINE__, "cannot read %s", installPath.c_str());
        return false;
    }
    if (!MakeFolders(ParentOf(copyPath)) ||
        !ReplaceFileContents(copyPath.c_str(), bytes.GetData(), bytes.GetSize()))
    {
        DebugLogAt("CopyInstalledFile", kSource, __LINE__, "cannot write %s: %s", copyPath.c_str(),
                   std::strerror(errno));
        return false;
    }
    return true;
}

// Copies the installed event folder whole into the overlay; true when the overlay holds it after.
bool CopyEventFolder(const std::string& eventFolder)
{
    const std::string target = ResolveDiskPath(GetEditorDataRoot() + eventFolder);
    // The folder gets this name only by the rename below, after all files were copied, so its
    // existence is taken to mean a complete copy. Copying again would overwrite edits made since.
    if (DiskFolderExists(target))
        return true;
    const std::string copy = target + kCopySuffix;
    std::error_code error;
    // Removes what an interrupted run may have left; stale files would otherwise be renamed into
    // place with the new ones.
    fs::remove_all(copy, error);
    bool copied = MakeFolders(copy);
    for (const std::string& name : InstalledEventFiles(eventFolder))
    {
        if (!copied)
            break;
        copied = CopyInstalledFile(GetBaseFolder() + eventFolder + "/" + name, copy + "/" + name);
    }
    // The rename is the last step and the only one that makes the copy visible under its real
    // name.
    if (copied && (!MakeFolders(ParentOf(target)) || std::rename(copy.c_str(), target.c_str()) != 0))
    {
        DebugLogAt("CopyEventFolder", kSource, __LINE__, "cannot put %s in place: %s", target.c_str(),
                   std::strerror(errno));
        copied = false;
    }
    // Clears the partial copy. A failure to do so is ignored here, since the next attempt begins
    // by removing the same folder.
    if (!copied)
        fs::remove_all(copy, error);
    return copied;
}

} // namespace

String PrepareEditorFile(const String& installPath)
{
    // Whatever happens below may change the overlay's names; so do the writes that follow.
    ForgetEditorOverlayListing();
    const std::string relative = InstallRelativePath(installPath.c_str());
    const std::string overlayPath = EditorDataPathOfRelative(relative);
    // An empty path means there is no root or the name was refused; a final '/' names a folder,
    // which cannot be written as a file.
    if (overlayPath.empty() || overlayPath.back() == '/')
    {
        DebugLogAt("PrepareEditorFile", kSource, __LINE__, "%s is no installed file's path%s",
                   installPath.c_str(), GetEditorDataRoot().empty() ? " (no editor data folder)" : "");
        return String();
    }
    const std::string eventFolder = EventFolderOf(relative);
    // The event folder must be copied before the parent folders are made: MakeFolders would create
    // the event folder itself, and the next call would take that nearly empty folder for a
    // finished copy.
    if (!eventFolder.empty() && !CopyEventFolder(eventFolder))
        return String();
    const std::string target = ResolveDiskPath(overlayPath);
    if (!MakeFolders(ParentOf(target)))
        return String();
    return String(target.c_str());
}

int SaveEditorFile(const String& installPath, const void* data, std::size_t size)
{
    const String target = PrepareEditorFile(installPath);
    if (target.IsEmpty())
        return 0;
    const bool written = ReplaceFileContents(target.c_str(), data, size);
    // Done whether or not the write succeeded, before the result is looked at.
    ForgetEditorOverlayListing();
    if (written)
        return 1;
    DebugLogAt("SaveEditorFile", kSource, __LINE__, "cannot write %s: %s; the old file is kept",
               target.c_str(), std::strerror(errno));
    return 0;
}

int SaveEditorXML(const String& installPath, const std::function<void(CXMLWriter&)>& write)
{
    const String target = PrepareEditorFile(installPath);
    if (target.IsEmpty())
        return 0;
    // The writer keeps its first failure, so its close tells whether the whole document got out.
    CXMLWriter writer;
    int written = writer.Open(target.c_str());
    if (written)
    {
        // The callback runs only on a writer that opened, and the result of Close replaces that of
        // Open, so a failure while writing elements also ends in 0.
        write(writer);
        written = writer.Close();
    }
    ForgetEditorOverlayListing();
    if (!written)
        DebugLogAt("SaveEditorXML", kSource, __LINE__, "cannot write %s: %s; the old file is kept",
                   target.c_str(), std::strerror(errno));
    return written;
}

int RemoveEditorFile(const String& installPath)
{
    const String target = PrepareEditorFile(installPath);
    if (target.IsEmpty())
        return 0;
    std::error_code error;
    // Removing a file that does not exist sets no error code, so that case returns 1 as well.
    fs::remove(target.c_str(), error);
    ForgetEditorOverlayListing();
    if (!error)
        return 1;
    DebugLogAt("RemoveEditorFile", kSource, __LINE__, "cannot delete %s: %s", target.c_str(),
               error.message().c_str());
    return 0;
}
