#pragma once

// The life of an object a device makes. Its count of references held by the program is the COM
// count that AddRef and Release report; while that count is above zero the object holds a reference
// to its device. The device's own use (a bound texture, the current render target) is counted apart,
// as Direct3D does, so that binding never changes what Release returns; the object goes when both
// counts are zero. Objects owned by the device itself (the back buffer, the automatic depth surface)
// go with the device instead.

#include "platform/d3d9/core/LiveObjects.h"
#include "platform/win32/WinTypes.h"

#include <atomic>

namespace d3d9core
{

class DeviceImpl;

class DeviceChild : public CountedObject
{
public:
    enum class Ownership
    {
        Program,        // made by a Create call: starts with one reference held by the caller
        DeviceInternal, // made and freed by the device; starts with no reference
    };

    DeviceChild(DeviceImpl& device, Ownership ownership, bool heldAcrossReset);

    ULONG AddPublicRef();
    ULONG ReleasePublicRef();
    ULONG PublicRefs() const { return publicRefs_.load(std::memory_order_acquire); }
    void AddInternalRef();
    void ReleaseInternalRef();

    DeviceImpl& Device() const { return *device_; }

    // The device lets go of an object it owned (the old back buffer at a reset, everything it owns
    // as it is destroyed): it goes now, or with the last reference the program still holds.
    void Abandon();

protected:
    virtual ~DeviceChild() = default;
    virtual void DestroySelf() = 0;

private:
    void OnFirstPublicRef();
    void OnLastPublicRef();

    DeviceImpl* device_;
    std::atomic<ULONG> publicRefs_;
    std::atomic<ULONG> internalRefs_{0};
    Ownership ownership_;
    bool heldAcrossReset_; // counts towards the resources that block a Reset while referenced
};

} // namespace d3d9core
