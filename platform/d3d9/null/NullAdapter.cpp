/*
 * Supplies the display modes of the null device: a built-in list, or the override a test has set.
 * The mutex guards the override, and NullAdapterInfo returns a copy, so modes already handed out
 * do not change when a test sets others.
 */
#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3d9/core/BackendFactory.h"

#include <mutex>
#include <optional>

namespace d3d9core
{
namespace
{
std::mutex gModesMutex;
std::optional<AdapterInfo> gOverride;

AdapterInfo BuiltInModes()
{
    AdapterInfo adapter;
    const UINT sizes[][2] = {{640, 480},  {800, 600},  {1024, 768}, {1280, 720},
                             {1280, 800}, {1366, 768}, {1600, 900}, {1920, 1080}};
    for (const auto& size : sizes)
        adapter.modes.push_back(D3DDISPLAYMODE{size[0], size[1], 60, D3DFMT_X8R8G8B8});
    // The last size in the table, 1920x1080, becomes the current mode, so the order of the table
    // matters.
    adapter.current = adapter.modes.back();
    return adapter;
}
} // namespace

AdapterInfo NullAdapterInfo()
{
    std::lock_guard<std::mutex> lock(gModesMutex);
    return gOverride ? *gOverride : BuiltInModes();
}

} // namespace d3d9core

void D3D9TestSetNullDisplayModes(const D3DDISPLAYMODE* modes, UINT count, const D3DDISPLAYMODE* current)
{
    std::lock_guard<std::mutex> lock(d3d9core::gModesMutex);
    if (!modes && !current)
    {
        d3d9core::gOverride.reset();
        return;
    }
    d3d9core::AdapterInfo adapter;
    if (modes)
        adapter.modes.assign(modes, modes + count);
    // Without a current mode the last one given is used, or a zeroed one if the list is empty.
    adapter.current = current ? *current : (adapter.modes.empty() ? D3DDISPLAYMODE{} : adapter.modes.back());
    d3d9core::gOverride = adapter;
}
