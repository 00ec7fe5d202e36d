#pragma once

#include "tools/packer/PackageWriter.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace packer
{

// Adds every folder and file below `folder` to `writer`, each name prefixed with `prefix` (for
// example "Data/" so that entries read "Data/XML/GameSetup.XML"; empty for none). Folder entries
// come before their contents and siblings are sorted by name, so the same tree always gives the same
// package. Returns false and fills `error` when the folder cannot be read.
bool AddFolderTree(PackageWriter& writer, const std::filesystem::path& folder, std::string_view prefix,
                   std::string& error);

} // namespace packer
