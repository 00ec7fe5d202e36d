/*
 * Counts the program's and the device's references to an object apart and frees it when both reach
 * zero. The first public reference takes one on the device and, for objects held across a reset,
 * raises the blocker count; the last undoes both. Device-owned objects outlive zero counts until
 * Abandon.
 */
#include "platform/d3d9/core/DeviceChild.h"

#include "platform/d3d9/core/ComHelpers.h"
#include "platform/d3d9/core/DeviceImpl.h"

namespace d3d9core
{

DeviceChild::DeviceChild(DeviceImpl& device, Ownership ownership, bool heldAcrossReset)
    : device_(&device), publicRefs_(ownership == Ownership::Program ? 1u : 0u), ownership_(ownership),
      heldAcrossReset_(heldAcrossReset)
{
    if (ownership == Ownership::Program)
        OnFirstPublicRef();
}

ULONG DeviceChild::AddPublicRef()
{
    const ULONG count = publicRefs_.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (count == 1)
        OnFirstPublicRef();
    return count;
}

ULONG DeviceChild::ReleasePublicRef()
{
    const ULONG before = d3d9core::DropReference(publicRefs_);
    if (before == 1)
        OnLastPublicRef();
    return before == 0 ? 0 : before - 1;
}

void DeviceChild::AddInternalRef()
{
    internalRefs_.fetch_add(1, std::memory_order_acq_rel);
}

void DeviceChild::ReleaseInternalRef()
{
    const ULONG count = internalRefs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // An object the program let go while it was still bound is freed here, at its last unbinding.
    if (count == 0 && PublicRefs() == 0 && ownership_ == Ownership::Program)
        DestroySelf();
}

void DeviceChild::Abandon()
{
    // From here on the object follows the program's rule, so a later last release frees it.
    ownership_ = Ownership::Program;
    if (PublicRefs() == 0 && internalRefs_.load(std::memory_order_acquire) == 0)
        DestroySelf();
}

void DeviceChild::OnFirstPublicRef()
{
    device_->AddRef();
    if (heldAcrossReset_)
        device_->AdjustResetBlockers(+1);
}

void DeviceChild::OnLastPublicRef()
{
    // The device reference goes last: releasing it may destroy the device, which in turn frees the
    // objects it still had bound, this one among them.
    DeviceImpl* device = device_;
    // Read before DestroySelf, which may delete this object and its fields.
    const bool blocker = heldAcrossReset_;
    if (internalRefs_.load(std::memory_order_acquire) == 0 && ownership_ == Ownership::Program)
        DestroySelf();
    if (blocker)
        device->AdjustResetBlockers(-1);
    device->Release();
}

} // namespace d3d9core
