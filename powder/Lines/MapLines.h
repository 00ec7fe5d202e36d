#pragma once

#include "powder/Lines/LineLoadContext.h"

#include <memory>
#include <vector>

class CGameScene;
class CLineObject;

// The map folder of a map file: its path without the extension, followed by '/'
// ("Data/Maps/TestMap.XML" -> "Data/Maps/TestMap/"). Where the map file is all a caller knows, this
// is where the map's own files are.
String MapFolderOf(const char* pszMapPath);

// The numbered line files of a map folder: "Object%d.XML", then "Spike%d.XML", then "Slide%d.XML",
// each counted from 0 until a number is missing. Files that do not read are logged and skipped; the
// numbering goes on past them. Appends the lines in that order and returns how many.
int LoadMapLineObjects(const TLineLoadContext& context, std::vector<std::unique_ptr<CLineObject>>& lines);

// All collision lines of a map: the numbered files of the context's map folder, then the LineObject
// elements of the map file. Returns how many lines were appended.
int LoadMapLines(const char* pszMapPath, const TLineLoadContext& context,
                 std::vector<std::unique_ptr<CLineObject>>& lines);

// The same, handed to the scene (its line list and its grid). Returns how many lines it got.
int AddMapLinesToScene(CGameScene& scene, const char* pszMapPath, const TLineLoadContext& context);
