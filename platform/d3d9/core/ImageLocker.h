#pragma once

// Lock and unlock of one level of a storage. Memory storage hands out its own bytes; GPU storage is
// copied into a staging block (unless the lock discards) and written back when it is unlocked.

#include "platform/d3d9/core/Storage.h"

#include <memory>

namespace d3d9core
{

class Backend;

struct LockedBytes
{
    BYTE* bits = nullptr;
    UINT rowPitch = 0;
    UINT slicePitch = 0;
};

class ImageLocker
{
public:
    HRESULT Lock(Backend& backend, Storage& storage, UINT level, const Region& region, DWORD flags,
                 LockedBytes& out);
    HRESULT Unlock(Backend& backend, Storage& storage, UINT level);
    bool Locked() const { return locked_; }

private:
    bool locked_ = false;
    Region region_;
    DWORD flags_ = 0;
    std::unique_ptr<BYTE[]> staging_; // stagingBytes_ long
    size_t stagingBytes_ = 0;
    UINT stagingRowPitch_ = 0;
    UINT stagingSlicePitch_ = 0;
};

// Whether a region lies inside a level and, for block-compressed formats, on block edges.
bool RegionFitsLevel(const Storage& storage, UINT level, const Region& region);

// The region of a RECT (null: the whole level) of a 2D level; false when the RECT is inverted.
bool RegionFromRect(const Storage& storage, UINT level, const RECT* rect, Region& region);

} // namespace d3d9core
