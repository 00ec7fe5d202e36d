/*
 * Keeps the one installed sprite interface without owning it; installing another returns the
 * previous one, so a caller can restore it.
 */
#include "powder/Round/RoundTargetSprites.h"
#include "coreengine/Diagnostics/AbsentHook.h"

namespace
{
IRoundTargetSprites* gInstalledSprites = nullptr;
}

IRoundTargetSprites* SetRoundTargetSprites(IRoundTargetSprites* pSprites)
{
    IRoundTargetSprites* pPrevious = gInstalledSprites;
    gInstalledSprites = pSprites;
    return pPrevious;
}

IRoundTargetSprites* GetRoundTargetSprites()
{
    return InstalledOrReported(gInstalledSprites, "IRoundTargetSprites");
}
