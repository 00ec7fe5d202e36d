/*
 * Keeps an atomic pointer to the installed text services and answers with a static default object
 * while that pointer is null.
 */
#include "coreengine/Graphics/Text/TextGameServices.h"

#include "coreengine/Graphics/GraphicsDevice.h"

#include <atomic>

namespace
{
CTextGameServices gDefaultTextServices;
std::atomic<CTextGameServices*> gInstalledTextServices{nullptr};
} // namespace

D3DVIEWPORT9 CTextGameServices::GetViewport()
{
    CGraphicsDevice* device = GetGraphicsDevice();
    return device ? device->GetViewport() : D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f};
}

void SetTextGameServices(CTextGameServices* pServices)
{
    // Release pairs with the acquire in GetTextGameServices: whoever sees the pointer also sees
    // what was written to the object before.
    gInstalledTextServices.store(pServices, std::memory_order_release);
}

CTextGameServices& GetTextGameServices()
{
    CTextGameServices* installed = gInstalledTextServices.load(std::memory_order_acquire);
    return installed ? *installed : gDefaultTextServices;
}
