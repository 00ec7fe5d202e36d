#pragma once

#include "coreengine/Templates/String.h"

#include <string>
#include <string_view>

// The editors' overlay: every file that the editors, the floating camera and the LED screens write
// (rounds and "LevelInfo.XML", round targets, colours, creature banks, camera positions, LED
// settings) goes into "Editor/Data/..." in the player's folder, at the place the installed file has
// below the game's folder. The install is never written. Only a game started with "--edit" reads
// the overlay back (EditorOverlay.h); every write goes through EditorFileWrite.h.

// The player's folder the overlay lives in (the game passes GetSaveFolder's answer at start, before
// other threads run); an empty folder leaves the game without an overlay.
void SetEditorDataRoot(const String& playerFolder);
// "<player's folder>Editor/", or empty.
const std::string& GetEditorDataRoot();

// Where the overlay keeps an installed file: `installPath` names it as the game does (either
// separator, absolute below the game's folder or relative to it, beginning with "Data/"). Empty when
// no root is set or the path is no installed file's path (outside "Data/", or with a "." or ".."
// component, which could lead out of the overlay).
String EditorDataPath(const String& installPath);

// The same for a path already relative to the game's folder with '/' separators ("Data/Maps/...").
std::string EditorDataPathOfRelative(std::string_view relativePath);

// The event folder that holds a relative path: "Data/Worlds/<theme>/<stage>/<event>" when the path
// lies inside one (the folder itself does not count), else empty. The overlay keeps an event folder
// only whole.
std::string EventFolderOf(std::string_view relativePath);

// The path relative to the game's folder, with '/' separators and no empty components; empty for a
// path that is no installed file's path (as EditorDataPath refuses it).
std::string InstallRelativePath(const char* installPath);
// The same cleaning for a path already relative to the game's folder.
std::string CleanRelativePath(std::string_view relativePath);
