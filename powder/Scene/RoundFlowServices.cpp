/*
 * Holds the one installed services pointer without owning it; installing hands back the previous
 * pointer so that a caller can reinstate it later.
 */
#include "powder/Scene/RoundFlowServices.h"
#include "coreengine/Diagnostics/AbsentHook.h"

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
    return InstalledOrReported(gInstalledServices, "IRoundFlowServices");
}
