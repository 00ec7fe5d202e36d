#pragma once

#include "coreengine/FileIO/ZipFile.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMemoryStream;

// The game's data packages: "Data.pak" and then "patch0.pak", "patch1.pak", ... in opening order.
// A file in several packages is taken from the newest (last opened) one, and files in no package
// come from the disk. The list is built at start-up before other threads run and only read after.
extern std::vector<std::unique_ptr<CZipFile>> gPackageFiles;

inline constexpr char kCorruptDataMessage[] = "Corrupt data file, please reinstall the game";
inline constexpr int kMaxPatchPackages = 99;

// Opens the main package and then patch0.pak .. patch98.pak, found beside it, up to the first that
// does not open. Null: 1, nothing opened. 0 when the main package does not open, else 1.
int OpenGamePackages(const char* path);
// Opens one package and appends it to the list; 1 also when a package of that name (any case) is
// already open. A package file that is there but does not open by path is named on standard error
// with the reason ("Data.pak: not a ZIP package"). A removed device or damaged data while opening by
// path ends the game (quit to the dashboard, or the fatal "Corrupt data file" message); other
// failures return 0.
int OpenGameDataPackage(const char* path, PackageFileHandle handle = kNoPackageHandle);
// The package list file is not processed: always 0.
int CheckPackageList(const char* listPath);
// Closes every package and empties the list.
void CloseGamePackages();

// Whole-file loads: the stream receives {data, size, position 0} (an empty file gives no data and
// size 0). privateBuffer 0 lets the load use the shared loader block when there is one; 1 always
// allocates. 1 on success, 0 when the file is found nowhere or cannot be read. An installed file
// overlay (FileOverlay.h) is asked first: a file it holds is read from there only, one it withholds
// is not read at all.
int LoadGameFile(const char* path, CMemoryStream& stream, int privateBuffer = 0);
// The package half of LoadGameFile. Damaged package data ends the game with the fatal message; a
// removed device under the main package quits to the dashboard.
int LoadFromPack(const char* name, CMemoryStream& stream, int privateBuffer = 0);

// 1 when some package holds exactly that entry (case ignored).
int ExistsInPackages(const char* name);
// The newest package's first match for a name or pattern (CZipFile::FindFirst), or null.
const char* FindInPackages(const char* pattern);
// The name (without its path) of the first folder matching a pattern such as "Data/Worlds/S01_*",
// looked for in the packages, then on disk. The text lives in a per-thread buffer until the next call.
const char* FindFirstGameFolder(const char* pattern);

// The optional preallocated loader block; never allocated by this version, so loads always get a
// buffer of their own. A block installed here must also be announced to CMemoryStream.
struct TLoaderMemory
{
    void* pData = nullptr;
    std::uint32_t nSize = 0;
};
extern TLoaderMemory gLoaderMemory;
void AllocateLoaderMemory();
// Frees the loader block when there is one; 1 when a block was freed, else 0.
int FreeLoaderMemory();
