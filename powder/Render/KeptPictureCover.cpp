/*
 * A one-entry cache for the rectangles that cover a picture. A call with the kept texture, level
 * count and alpha copies the stored cover; any other call computes a new one and puts it in the
 * slot, replacing the old. The slot is touched only under gKeptLock, while the computing and the
 * texture releases happen outside it.
 */
#include "powder/Render/KeptPictureCover.h"

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/GraphicsResource.h"

#include <mutex>

namespace
{
// A non-null pTexture is a counted reference that this slot owns. Whoever overwrites the slot must
// take the pointer out first and release it.
struct TKeptCover
{
    CWGraphicsTexture* pTexture = nullptr;
    unsigned nLevels = 0;
    std::uint8_t nKeptAlpha = 0;
    TPictureCover cover;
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

// On failure the caller's cover is left untouched. The first level read gives the size.
bool MakeCover(CWGraphicsTexture& texture, unsigned nLevels, std::uint8_t nKeptAlpha, TPictureCover& cover)
{
    std::vector<TBlockAlpha> levels;
    if (!ReadBlockAlpha(texture, nLevels, levels))
        return false;
    cover.rects = CoverRects(levels, nKeptAlpha);
    cover.nWidth = levels.front().nWidth;
    cover.nHeight = levels.front().nHeight;
    return true;
}
} // namespace

bool KeptPictureCover(CWGraphicsTexture& texture, unsigned nLevels, std::uint8_t nKeptAlpha,
                      TPictureCover& cover)
{
    {
        std::lock_guard<std::mutex> held(gKeptLock);
        if (gKept.pTexture == &texture && gKept.nLevels == nLevels && gKept.nKeptAlpha == nKeptAlpha)
        {
            cover = gKept.cover;
            return true;
        }
    }
    if (!MakeCover(texture, nLevels, nKeptAlpha, cover))
        return false;
    // Without a device there is nobody to call the shutdown release, so the cover is returned but
    // not kept.
    CGraphicsDevice* graphics = GetGraphicsDevice();
    if (!graphics)
        return true;
    // The device lets go of its caches' holders before it ends: the kept reference goes with them.
    graphics->AddCacheHolder(&ReleaseKeptAtShutdown);
    // The reference is taken before the slot shows the texture, since another thread could empty
    // the slot and release it right after the lock ends. It also matters when pOld is this same
    // texture, kept for another alpha: the count rises before it falls.
    texture.AddRef();
    CWGraphicsTexture* pOld = nullptr;
    {
        std::lock_guard<std::mutex> held(gKeptLock);
        pOld = gKept.pTexture;
        gKept = TKeptCover{&texture, nLevels, nKeptAlpha, cover};
    }
    if (pOld)
        pOld->Release();
    return true;
}

void ForgetKeptPictureCover()
{
    if (CWGraphicsTexture* pTexture = TakeKeptTexture())
        pTexture->Release();
}
