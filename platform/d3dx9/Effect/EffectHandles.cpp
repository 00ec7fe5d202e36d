/*
 * Turns handles or names into parameter and technique indices. Parameters take the first slots of
 * one block and techniques the slots after them, so a handle's offset gives both its kind and its
 * index. Slot does the address test, and IndexOfName is the fallback for pointers outside the
 * block.
 */
#include "platform/d3dx9/Effect/EffectHandles.h"

#include <cstdint>

namespace d3dxfx
{
namespace
{
template <typename T> int IndexOfName(const std::vector<T>& items, const char* name)
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace

EffectHandles::EffectHandles(UINT parameters, UINT techniques)
    : arena_(new char[static_cast<size_t>(parameters) + techniques + 1]()), parameters_(parameters),
      techniques_(techniques)
{
}

bool EffectHandles::Slot(D3DXHANDLE handle, UINT& slot) const
{
    // Compared as integers because ordering pointers into unrelated objects is unspecified.
    const auto address = reinterpret_cast<std::uintptr_t>(handle);
    const auto base = reinterpret_cast<std::uintptr_t>(arena_.get());
    if (address < base || address - base >= static_cast<std::uintptr_t>(parameters_) + techniques_)
        return false;
    slot = static_cast<UINT>(address - base);
    return true;
}

int EffectHandles::ParameterIndex(D3DXHANDLE handle, const EffectDescription& description) const
{
    if (!handle)
        return -1;
    UINT slot = 0;
    // A handle of the wrong kind gives -1 here and is not tried as a name.
    if (Slot(handle, slot))
        return slot < parameters_ ? static_cast<int>(slot) : -1;
    return IndexOfName(description.parameters, handle);
}

int EffectHandles::TechniqueIndex(D3DXHANDLE handle, const EffectDescription& description) const
{
    if (!handle)
        return -1;
    UINT slot = 0;
    if (Slot(handle, slot))
        return slot >= parameters_ ? static_cast<int>(slot - parameters_) : -1;
    return IndexOfName(description.techniques, handle);
}

} // namespace d3dxfx
