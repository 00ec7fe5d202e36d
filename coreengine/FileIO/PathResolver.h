#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one way engine paths reach the disk, for reading and for writing. Content is authored on a
// case-insensitive file system, so names that differ from the real ones only in case must still
// resolve here: '\\' and '/' both separate components, and a component that does not exist with its
// exact spelling is matched case-insensitively against its folder's real entries (the first in
// case-insensitive order when several match). Components that match nothing are kept as given, so
// a new file to be written gets the name the caller asked for.
std::string ResolveDiskPath(std::string_view path);

// Whether the path names something on disk (any kind of file), and whether it names a folder.
bool DiskPathExists(std::string_view path);
bool DiskFolderExists(std::string_view path);

// The first sub-folder, in case-insensitive name order, of the pattern's folder whose name matches
// the pattern's last component ('*' any run, '?' any one character, case ignored) and does not start
// with '.'; only the folder's name is returned.
std::optional<std::string> FindFirstDiskFolder(std::string_view pattern);

// Case-insensitive wildcard match of a single name ('*' and '?').
bool MatchesWildcardNoCase(std::string_view name, std::string_view pattern);
