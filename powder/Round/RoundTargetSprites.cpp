#include "powder/Round/RoundTargetSprites.h"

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
    return gInstalledSprites;
}
