#pragma once

// The cover of the last front picture a level load cut, kept with a reference to its texture. Loading
// the same level again takes the same file texture (the device keeps a level's file textures across
// its loads), so its block alpha is not read back from the device and its rectangles are not found a
// second time. The reference keeps the texture, and so its address and its never-rewritten texels,
// alive while kept: another picture (a new front, the same one edited) is another texture.

#include "powder/Render/PictureCover.h"

#include <cstdint>
#include <vector>

class CWGraphicsTexture;

// The covering rectangles of a picture and the size of its top level.
struct TPictureCover
{
    std::vector<TTexelRect> rects;
    unsigned nWidth = 0;
    unsigned nHeight = 0;
};

// The cover of the texture's first nLevels levels for texels kept from alpha nKeptAlpha up (see
// CoverRects), made once and kept for the next call with the same texture, levels and alpha; false as
// ReadBlockAlpha.
bool KeptPictureCover(CWGraphicsTexture& texture, unsigned nLevels, std::uint8_t nKeptAlpha,
                      TPictureCover& cover);

// Lets go of what is kept (a level without a cover, device shutdown).
void ForgetKeptPictureCover();
