#pragma once

// The null device's record of clears, copies, draws and presents, bounded in size.

#include "platform/d3d9/D3D9TestHooks.h"

#include <vector>

namespace d3d9core
{

class DrawLog
{
public:
    void Add(D3D9DrawRecord record);
    UINT Size() const { return static_cast<UINT>(records_.size()); }
    const D3D9DrawRecord* Entry(UINT index) const
    {
        return index < records_.size() ? &records_[index] : nullptr;
    }
    void Clear() { records_.clear(); }

private:
    std::vector<D3D9DrawRecord> records_;
};

} // namespace d3d9core
