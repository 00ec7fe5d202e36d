/*
 * Creates the Direct3D object and decides which backend it uses: a choice made through
 * SetD3D9Backend wins, then the environment variable, then OpenGL. The backend is fixed when the
 * object is made, so a later choice affects only objects created after it.
 */
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/core/BackendFactory.h"
#include "platform/d3d9/core/Direct3D9Impl.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
// -1 means that nothing has been chosen; GetD3D9Backend takes 0 and above as a choice.
std::atomic<int> gChosenBackend{-1};

bool IsOurSdkVersion(UINT version)
{
    // The top bit asks for the debug runtime, which is the same here.
    return (version & 0x7FFFFFFFu) == D3D_SDK_VERSION;
}

d3d9core::Direct3D9Impl* MakeDirect3D()
{
    const D3D9Backend backend = GetD3D9Backend();
    if (backend == D3D9Backend::Null)
        return new d3d9core::Direct3D9Impl(backend, d3d9core::NullAdapterInfo());
    d3d9core::AdapterInfo adapter;
    // Has to precede the construction, since the object releases GL video when it is destroyed.
    if (!d3d9core::AcquireGLVideo(adapter))
        return nullptr;
    return new d3d9core::Direct3D9Impl(backend, std::move(adapter));
}
} // namespace

void SetD3D9Backend(D3D9Backend backend)
{
    gChosenBackend.store(static_cast<int>(backend), std::memory_order_release);
}

D3D9Backend GetD3D9Backend()
{
    const int chosen = gChosenBackend.load(std::memory_order_acquire);
    if (chosen >= 0)
        return static_cast<D3D9Backend>(chosen);
    // Read again on each call without a stored choice. Only the exact text "null" counts; anything
    // else gives OpenGL.
    const char* environment = std::getenv("RE_D3D9_BACKEND");
    if (environment && std::strcmp(environment, "null") == 0)
        return D3D9Backend::Null;
    return D3D9Backend::OpenGL;
}

IDirect3D9* Direct3DCreate9(UINT SDKVersion)
{
    if (!IsOurSdkVersion(SDKVersion))
        return nullptr;
    return MakeDirect3D();
}

HRESULT Direct3DCreate9Ex(UINT SDKVersion, IDirect3D9Ex** ppD3D)
{
    if (!ppD3D)
        return D3DERR_INVALIDCALL;
    *ppD3D = nullptr;
    if (!IsOurSdkVersion(SDKVersion))
        return D3DERR_NOTAVAILABLE;
    *ppD3D = MakeDirect3D();
    return *ppD3D ? D3D_OK : D3DERR_NOTAVAILABLE;
}
