#pragma once

// Binding an object to a device slot: the device holds an internal reference on what it binds.

#include "platform/d3d9/core/DeviceChild.h"
#include "platform/d3d9/core/SurfaceImpl.h"
#include "platform/d3d9/core/TextureImpl.h"

namespace d3d9core
{

inline DeviceChild* LifeOf(SurfaceImpl* surface)
{
    return surface ? &surface->Owner() : nullptr;
}

inline DeviceChild* LifeOf(TextureResource* texture)
{
    return texture ? &texture->Life() : nullptr;
}

inline DeviceChild* LifeOf(DeviceChild* child)
{
    return child;
}

template <typename T> void Rebind(T*& slot, T* value)
{
    if (slot == value)
        return;
    if (DeviceChild* life = LifeOf(value))
        life->AddInternalRef();
    T* old = slot;
    slot = value;
    if (DeviceChild* life = LifeOf(old))
        life->ReleaseInternalRef();
}

} // namespace d3d9core
