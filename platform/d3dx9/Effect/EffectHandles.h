#pragma once

// The handles one effect hands out: addresses inside a block of zero bytes that the effect owns,
// one per parameter and technique. A handle is recognised by its address; anything else is read
// as a name, as D3DX reads it. A handle of another effect therefore reads as the empty name and
// names nothing.

#include "platform/d3dx9/Effect/D3DXEffectCommon.h"
#include "platform/d3dx9/Effect/EffectDescription.h"

#include <memory>

namespace d3dxfx
{

class EffectHandles
{
public:
    EffectHandles(UINT parameters, UINT techniques);

    D3DXHANDLE Parameter(UINT index) const { return arena_.get() + index; }
    D3DXHANDLE Technique(UINT index) const { return arena_.get() + parameters_ + index; }

    // The index named by the handle (or by the name given in its place), or -1.
    int ParameterIndex(D3DXHANDLE handle, const EffectDescription& description) const;
    int TechniqueIndex(D3DXHANDLE handle, const EffectDescription& description) const;

private:
    bool Slot(D3DXHANDLE handle, UINT& slot) const;

    std::unique_ptr<char[]> arena_;
    UINT parameters_;
    UINT techniques_;
};

} // namespace d3dxfx
