/*
 * Keeps one slot each for the sprite, line and digit renderers that stunt code draws through. A
 * setter swaps the pointer in its slot and hands back the old one, and a getter passes the slot
 * and the interface's name to InstalledOrReported. The slots start out null, so callers check what
 * a getter returns before drawing.
 */
#include "coreengine/Diagnostics/AbsentHook.h"
#include "powder/Scoring/FloatingDigits.h"
#include "powder/Scoring/StuntLines.h"
#include "powder/Scoring/StuntSprites.h"

namespace
{
IStuntSprites* gInstalledSprites = nullptr;
IStuntLines* gInstalledLines = nullptr;
IFloatingDigits* gInstalledDigits = nullptr;

template <typename T> T* Install(T*& pSlot, T* pNew)
{
    // The old pointer is handed back and not deleted, so a caller can put it back later; ownership
    // stays outside the slots.
    T* pPrevious = pSlot;
    pSlot = pNew;
    return pPrevious;
}
} // namespace

IStuntSprites* SetStuntSprites(IStuntSprites* pSprites)
{
    return Install(gInstalledSprites, pSprites);
}

IStuntSprites* GetStuntSprites()
{
    return InstalledOrReported(gInstalledSprites, "IStuntSprites");
}

IStuntLines* SetStuntLines(IStuntLines* pLines)
{
    return Install(gInstalledLines, pLines);
}

IStuntLines* GetStuntLines()
{
    return InstalledOrReported(gInstalledLines, "IStuntLines");
}

IFloatingDigits* SetFloatingDigits(IFloatingDigits* pDigits)
{
    return Install(gInstalledDigits, pDigits);
}

IFloatingDigits* GetFloatingDigits()
{
    return InstalledOrReported(gInstalledDigits, "IFloatingDigits");
}
