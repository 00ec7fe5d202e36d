#pragma once

#include "coreengine/Templates/DynArray.h"

class CTextureHandle;
class CVideoWrapper;

// The game manager's media that stunts and combos show: clips indexed by combo multiplier, by stunt
// count and by round-target index, the one player that shows them, and the floating stunt icons by
// stunt type. The loader fills the tables; an empty entry is null, and every table is empty in a
// headless run.
struct TStuntMedia
{
    DynArray<CVideoWrapper*> aComboClips;
    DynArray<CVideoWrapper*> aStuntCountClips;
    DynArray<CVideoWrapper*> aTargetClips;
    DynArray<CTextureHandle*> aFloatingStuntIcons;
    CVideoWrapper* pClipVideo = nullptr;
};
