#include "powder/Round/RoundServices.h"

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
    return gInstalledServices;
}

bool RoundKeyWentDown(int nKey)
{
    return gInstalledServices && gInstalledServices->IsKeyDown(nKey) && !gInstalledServices->WasKeyDown(nKey);
}

bool RoundKeyHeld(int nKey)
{
    return gInstalledServices && gInstalledServices->IsKeyDown(nKey);
}
