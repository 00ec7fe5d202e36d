#pragma once

#include "coreengine/Templates/String.h"
#include "powder/Animation/AnimationSequence.h"

#include <memory>

// Where a level's animations are looked for: the folder of the level's files, and the game's
// textures folder for source animations kept with the textures. Both end in a separator.
struct TAnimationFolders
{
    String m_mapFolder;
    String m_texturesFolder;
};

// The animation a line object names: "<map folder><name without its extension>.XML". Null when the
// name is empty, when the source animation file (the name itself, in the map folder or else in the
// textures folder) is newer than that XML and so has to be converted first, or when the XML does not
// load (logged).
std::unique_ptr<CAnimationSequence> LoadAnimationSequence(const String& name,
                                                          const TAnimationFolders& folders);
