#pragma once

// One draw repeated in each pass of an effect's current technique, between the effect's Begin and End.

#include "coreengine/Graphics/BaseEffect.h"

// Begins the effect with the flags, calls draw() inside every pass and ends the effect. An effect
// that does not begin draws nothing and is not ended (another Begin may still be open on it): false.
template <typename Draw> bool DrawInEveryPass(CBaseEffect& effect, DWORD flags, Draw&& draw)
{
    UINT passes = 0;
    if (!effect.Begin(&passes, flags))
        return false;
    for (UINT pass = 0; pass < passes; ++pass)
    {
        effect.BeginPass(pass);
        draw();
        effect.EndPass();
    }
    effect.End();
    return true;
}
