#pragma once

#include "tools/mapart/MapArtPainter.h"

#include <string>
#include <vector>

namespace mapart
{

// What a map's front picture is painted from, read by the game's own readers so that the picture and
// the level's collision can never disagree.
struct TMapSolids
{
    // The map's front picture, as its "GameScene" element names it (a file of the map's folder).
    std::string frontName;
    // Every outline the level load makes into a line that stays where it is: the map folder's
    // numbered "Object", "Spike" and "Slide" files and the map file's own line objects; lines that
    // move (animated) or only trigger are left out, as they draw nothing in the picture.
    std::vector<TOutline> outlines;
};

// Reads the map file (a path on disk) and its folder beside it; false with the reason when the map
// names no front picture or a file of it does not load.
bool ReadMapSolids(const std::string& mapPath, TMapSolids& solids, std::string& error);

} // namespace mapart
