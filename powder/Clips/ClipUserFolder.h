#pragma once

#include <string>
#include <string_view>

// The user's folder, where clips are written and where they are also looked for: the player's folder of
// GetSaveFolder ("$XDG_DATA_HOME/RozarEzadeviz/", by default under "~/.local/share"), with '/'
// separators and a trailing '/'.
std::string GetClipUserFolder();

// Points the clips at another folder (tools and tests); an empty folder goes back to the user's.
void SetClipUserFolder(std::string_view folder);
