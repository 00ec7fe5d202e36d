/*
 * Holds one process-wide callback from window handle to SDL window; ResolveWindow loads it once,
 * so its null check and its call see the same pointer.
 */
#include "platform/d3d9/gl/GLWindowResolver.h"

#include <atomic>

namespace
{
std::atomic<D3D9WindowResolver> gResolver{nullptr};
}

void D3D9SetWindowResolver(D3D9WindowResolver resolver)
{
    gResolver.store(resolver, std::memory_order_release);
}

namespace d3d9gl
{

void* ResolveWindow(HWND window)
{
    const D3D9WindowResolver resolver = gResolver.load(std::memory_order_acquire);
    return resolver && window ? resolver(window) : nullptr;
}

} // namespace d3d9gl
