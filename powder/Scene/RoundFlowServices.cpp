#include "powder/Scene/RoundFlowServices.h"

namespace
{
IRoundFlowServices* gInstalledServices = nullptr;
}

IRoundFlowServices* SetRoundFlowServices(IRoundFlowServices* pServices)
{
    IRoundFlowServices* pPrevious = gInstalledServices;
    gInstalledServices = pServices;
    return pPrevious;
}

IRoundFlowServices* GetRoundFlowServices()
{
    return gInstalledServices;
}
