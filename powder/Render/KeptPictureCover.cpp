#include "powder/Render/KeptPictureCover.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsResource.h"

#include <mutex>

namespace
{
struct TKeptCover
{
    CWGraphicsTexture* pTexture = nullptr;
    unsigned nLevels = 0;
    std::vector<TBlockAlpha> levels;
};

std::mutex gKeptLock;
TKeptCover gKept;

// Takes the kept cover out under the lock; its reference is given back outside it.
CWGraphicsTexture* TakeKeptTexture()
{
    std::lock_guard<std::mutex> held(gKeptLock);
    CWGraphicsTexture* pTexture = gKept.pTexture;
    gKept = TKeptCover{};
    return pTexture;
}

void ReleaseKeptAtShutdown()
{
    if (CWGraphicsTexture* pTexture = TakeKeptTexture())
        pTexture->Release();
}
} // namespace

bool KeptBlockAlpha(CWGraphicsTexture& texture, unsigned nLevels, std::vector<TBlockAlpha>& levels)
{
    {
        std::lock_guard<std::mutex> held(gKeptLock);
        if (gKept.pTexture == &texture && gKept.nLevels == nLevels)
        {
            levels = gKept.levels;
            return true;
        }
    }
    if (!ReadBlockAlpha(texture, nLevels, levels))
        return false;
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (!graphics)
        return true;
    // The device lets go of its caches' holders before it ends: the kept reference goes with them.
    graphics->AddCacheHolder(&ReleaseKeptAtShutdown);
    texture.AddRef();
    CWGraphicsTexture* pOld = nullptr;
    {
        std::lock_guard<std::mutex> held(gKeptLock);
        pOld = gKept.pTexture;
        gKept = TKeptCover{&texture, nLevels, levels};
    }
    if (pOld)
        pOld->Release();
    return true;
}

void ForgetKeptBlockAlpha()
{
    if (CWGraphicsTexture* pTexture = TakeKeptTexture())
        pTexture->Release();
}
