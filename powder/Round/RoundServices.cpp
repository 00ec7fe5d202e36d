/*
 * Keeps the one installed services pointer in a file-local variable, which both key queries read
 * directly, so with nothing installed they answer false without going through the reporting
 * getter.
 */
#include "powder/Round/RoundServices.h"
#include "coreengine/Diagnostics/AbsentHook.h"

namespace
{
IRoundServices* gInstalledServices = nullptr;
}

IRoundServices* SetRoundServices(IRoundServices* pServices)
{
    IRoundServices* pPrevious = gInstalledServices;
    gInstalledServices = pServices;
    return pPrevious;
}

IRoundServices* GetRoundServices()
{
    return InstalledOrReported(gInstalledServices, "IRoundServices");
}

bool RoundKeyWentDown(int nKey)
{
    return gInstalledServices && gInstalledServices->IsKeyDown(nKey) && !gInstalledServices->WasKeyDown(nKey);
}

bool RoundKeyHeld(int nKey)
{
    return gInstalledServices && gInstalledServices->IsKeyDown(nKey);
}
