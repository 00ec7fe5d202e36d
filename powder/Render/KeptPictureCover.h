#pragma once

// The block alpha of the last front picture a level load read back, kept with a reference to its
// texture. Loading the same level again takes the same file texture (the device keeps a level's file
// textures across its loads), so its cover is not read back from the device a second time. The
// reference keeps the texture, and so its address and its never-rewritten texels, alive while kept.

#include "powder/Render/PictureCover.h"

#include <vector>

class CWGraphicsTexture;

// The block alpha of the texture's first nLevels levels, read back once and kept for the next call
// with the same texture; false as ReadBlockAlpha.
bool KeptBlockAlpha(CWGraphicsTexture& texture, unsigned nLevels, std::vector<TBlockAlpha>& levels);

// Lets go of what is kept (a level without a cover, device shutdown).
void ForgetKeptBlockAlpha();
