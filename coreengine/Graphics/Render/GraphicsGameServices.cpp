/*
 * Holds one process-wide pointer to the game's services; a reader that finds it null gets a static
 * default object, so callers need no null check.
 */
#include "coreengine/Graphics/Render/GraphicsGameServices.h"

#include <atomic>

namespace
{
CGraphicsGameServices gDefaultServices;
std::atomic<CGraphicsGameServices*> gInstalledServices{nullptr};
} // namespace

void SetGraphicsGameServices(CGraphicsGameServices* pServices)
{
    gInstalledServices.store(pServices, std::memory_order_release);
}

CGraphicsGameServices& GetGraphicsGameServices()
{
    CGraphicsGameServices* installed = gInstalledServices.load(std::memory_order_acquire);
    return installed ? *installed : gDefaultServices;
}
