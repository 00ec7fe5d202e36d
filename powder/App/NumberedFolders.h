#pragma once

#include "coreengine/Templates/String.h"

#include <string>
#include <vector>

// The numbered sub-folders of one catalogue folder ("<prefix><number, two digits>_*"), found as
// FindNumberedFolder finds them (a package's folder first, else the first folder on disk in
// case-insensitive name order, none starting with '.'), with the disk folder listed once instead of
// once per number: a stage of ten events is one listing, not eleven.
class CNumberedFolders
{
public:
    CNumberedFolders(const String& base, const char* prefix);

    // The folder's name for the number, or null; the text lasts until the next search.
    const char* Find(int number);

private:
    String m_strBase;
    std::string m_Prefix;
    // The disk's sub-folder names, listed on the first search that the packages do not answer.
    std::vector<std::string> m_DiskFolders;
    bool m_bListed = false;
    std::string m_Found;
};

// The names in a disk folder (its path resolved as every engine path is, without regard to case): every
// entry, or only the sub-folders whose names do not start with '.'. Empty when the folder is missing.
std::vector<std::string> ListDiskEntries(const String& folder, bool bFoldersOnly);
