/*
 * Keeps the list of wrapped Direct3D resources for one device and carries that device through
 * resets. AddResource can take a reference for the registry; an entry whose count is down to that
 * one is an orphan, which ReleaseOrphan finds and lets go. Every access to the list is made under
 * m_RegistryLock, which its owning thread may enter again, so the methods can call each other. A
 * successful reset wraps the default surfaces anew.
 */
#include "coreengine/Graphics/D3DDevice.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/GraphicsLog.h"
#include "coreengine/Graphics/GraphicsWrapperDX9.h"
#include "coreengine/Graphics/HeldDraws.h"
#include "coreengine/ThreadWork/CriticalSectionLock.h"

CD3DDevice* gGlobalD3DDevice = nullptr;

namespace
{
bool IsLevelSurface(CWGraphicsResource* resource)
{
    const auto* surface = dynamic_cast<CD3DSurface*>(resource);
    return surface && surface->GetContainer();
}
} // namespace

CD3DDevice::CD3DDevice(IDirect3DDevice9* device) : CWGraphicsDevice(device)
{
    gGlobalD3DDevice = this;
    InitializeCriticalSection(&m_RegistryLock);
    // The lock must exist by now, since AddResource enters it.
    WrapDefaultSurfaces();
}

CD3DDevice::~CD3DDevice()
{
    // Both calls enter the lock, so it is deleted last.
    ReleaseEveryOrphan();
    LetGoOfHeldWrappers();
    if (gGlobalD3DDevice == this)
        gGlobalD3DDevice = nullptr;
    DeleteCriticalSection(&m_RegistryLock);
}

CD3DDevice* CreateD3DDeviceWrapper(IDirect3DDevice9* device)
{
    return device ? new (std::nothrow) CD3DDevice(device) : nullptr;
}

int ReleaseGraphicsOrphan()
{
    return gGlobalD3DDevice ? gGlobalD3DDevice->ReleaseOrphan() : 0;
}

void ReleaseEveryGraphicsOrphan()
{
    if (gGlobalD3DDevice)
        gGlobalD3DDevice->ReleaseEveryOrphan();
}

void CD3DDevice::AddResource(CWGraphicsResource* pResource, int addRef)
{
    CCriticalSectionLock lock(&m_RegistryLock);
    // The test must come before the Add, or the resource would find itself. A duplicate is logged
    // but still added.
    if (!IsResourceUnique(pResource))
        DebugLogAt("CD3DDevice::AddResource", kWrapperLogSource, __LINE__, "RESOURCE NOT UNIQUE!!!!");
    if (addRef)
        pResource->AddRef();
    m_Registry.Add(pResource);
}

void CD3DDevice::RemoveResource(CWGraphicsResource* pResource)
{
    CCriticalSectionLock lock(&m_RegistryLock);
    // Level surfaces belong to their texture, so they leave the registry and are deleted with it.
    // This comes before the search below because each removal shifts the indexes.
    if (pResource->GetResourceType() == kGraphicsResourceTexture)
    {
        if (auto* texture = dynamic_cast<CD3DTexture*>(pResource))
        {
            for (UINT level = 0; level < CD3DTexture::kLevelSlots; ++level)
            {
                if (CD3DSurface* surface = texture->DetachLevelSurface(level))
                {
                    RemoveResource(surface);
                    delete surface;
                }
            }
        }
    }
    for (int i = 0; i < m_Registry.GetSize(); ++i)
    {
        if (m_Registry[i] == pResource)
        {
            m_Registry.RemoveAt(i);
            return;
        }
    }
    DebugLogAt("CD3DDevice::RemoveResource", kWrapperLogSource, __LINE__, "RESOURCE NOT FOUND!!!!");
}

CWGraphicsResource* CD3DDevice::FindResourceByD3DPtr(void* pObject)
{
    if (!pObject)
        return nullptr;
    CCriticalSectionLock lock(&m_RegistryLock);
    for (CWGraphicsResource* resource : m_Registry)
    {
        if (resource->GetD3DPtr() == pObject)
            return resource;
    }
    DebugLogAt("CD3DDevice::FindResourceByD3DPtr", kWrapperLogSource, __LINE__, "RESOURCE NOT FOUND!");
    return nullptr;
}

int CD3DDevice::IsResourceUnique(CWGraphicsResource* pResource)
{
    void* object = pResource->GetD3DPtr();
    CCriticalSectionLock lock(&m_RegistryLock);
    for (CWGraphicsResource* resource : m_Registry)
    {
        if (resource == pResource || resource->GetD3DPtr() == object)
            return 0;
    }
    return 1;
}

int CD3DDevice::ReleaseOrphan()
{
    CCriticalSectionLock lock(&m_RegistryLock);
    for (int i = 0; i < m_Registry.GetSize(); ++i)
    {
        CWGraphicsResource* resource = m_Registry[i];
        // Level surfaces hold no reference of the registry: their texture is the one to test.
        if (IsLevelSurface(resource))
            continue;
        // The new count tells who holds the resource: 2 means only the registry did, 3 or more
        // that someone else does too. The scan stops at the first orphan, since its release can
        // change the list being walked.
        if (resource->AddRef() == 2)
        {
            resource->Release();
            return 1;
        }
        resource->Release();
    }
    return 0;
}

void CD3DDevice::ReleaseEveryOrphan()
{
    // Each round scans from the start again, because releasing one resource can drop the last
    // outside reference to another, as an effect may do with its textures. The loop ends only if a
    // released orphan leaves the registry.
    while (ReleaseOrphan())
    {
    }
}

void CD3DDevice::LetGoOfHeldWrappers()
{
    // What users still hold outlives the registry; their last Release ends it (the registry's
    // reference travels with the wrapper, so that Release frees the object too).
    CCriticalSectionLock lock(&m_RegistryLock);
    m_Registry.RemoveAll();
}

void CD3DDevice::WrapDefaultSurfaces()
{
    IDirect3DSurface9* surface = nullptr;
    if (Device()->GetRenderTarget(0, &surface) == S_OK && surface)
    {
        // GetRenderTarget has already added a reference. AddResource takes the registry's and the
        // Release below gives back the first, so Reset can let the surface go as an orphan when
        // nobody else holds it.
        AddResource(new CD3DSurface(surface), 1);
        surface->Release();
    }
    surface = nullptr;
    if (Device()->GetDepthStencilSurface(&surface) == S_OK && surface)
    {
        AddResource(new CD3DSurface(surface), 1);
        surface->Release();
    }
}

int CD3DDevice::GetResourceCount()
{
    CCriticalSectionLock lock(&m_RegistryLock);
    return m_Registry.GetSize();
}

CWGraphicsResource* CD3DDevice::GetResource(int index)
{
    CCriticalSectionLock lock(&m_RegistryLock);
    return index >= 0 && index < m_Registry.GetSize() ? m_Registry[index] : nullptr;
}

int CD3DDevice::FinishReset(HRESULT result, const char* function, const char* successMessage)
{
    // Any non-negative HRESULT is a success. The default surfaces are fetched again because the
    // reset may have replaced them.
    if (result >= 0)
    {
        DebugLogAt(function, kWrapperLogSource, __LINE__, "%s", successMessage);
        WrapDefaultSurfaces();
        return 1;
    }
    const char* name = nullptr;
    if (result == D3DERR_DEVICELOST)
        name = "D3DERR_DEVICELOST";
    else if (result == D3DERR_DEVICEREMOVED)
        name = "D3DERR_DEVICEREMOVED";
    else if (result == D3DERR_DRIVERINTERNALERROR)
        name = "D3DERR_DRIVERINTERNALERROR";
    else if (result == D3DERR_OUTOFVIDEOMEMORY)
        name = "D3DERR_OUTOFVIDEOMEMORY ";
    if (name)
        DebugLogAt(function, kWrapperLogSource, __LINE__, "%s", name);
    return 0;
}

int CD3DDevice::Reset(D3DPRESENT_PARAMETERS* pParameters)
{
    DrawHeldDraws();
    // Direct3D 9 refuses a Reset while default-pool resources are still held, so orphans go first,
    // after the held draws that may need them.
    ReleaseEveryOrphan();
    return FinishReset(Device()->Reset(pParameters), "CD3DDevice::Reset", "D3DDevice->Reset() Successful!\n");
}

int CD3DDevice::ResetEx(D3DPRESENT_PARAMETERS* pParameters)
{
    DrawHeldDraws();
    // ResetEx exists only on a 9Ex device. Resources survive it, so unlike in Reset no orphans are
    // released first.
    auto* device = dynamic_cast<IDirect3DDevice9Ex*>(Device());
    if (!device || !pParameters)
        return 0;
    D3DDISPLAYMODEEX mode{};
    D3DDISPLAYMODEEX* pMode = nullptr;
    // A windowed reset must pass a null mode. Full screen repeats the parameters: 1920 by 1080 at
    // 60 Hz gives Width 1920, Height 1080 and RefreshRate 60.
    if (!pParameters->Windowed)
    {
        mode.Size = sizeof(D3DDISPLAYMODEEX);
        mode.Width = pParameters->BackBufferWidth;
        mode.Height = pParameters->BackBufferHeight;
        mode.RefreshRate = pParameters->FullScreen_RefreshRateInHz;
        mode.Format = pParameters->BackBufferFormat;
        mode.ScanLineOrdering = D3DSCANLINEORDERING_UNKNOWN;
        pMode = &mode;
    }
    return FinishReset(device->ResetEx(pParameters, pMode), "CD3DDevice::ResetEx",
                       "D3DDevice->ResetEx() Successful!\n");
}
