/*
 * Gives callers a pointer and pitches for a region of an image level, and finishes the access when
 * they unlock it. Storage with memory of its own is addressed in place; other storage goes through
 * a staging buffer that the backend fills before and reads after the caller's access. The region,
 * flags and staging pitches saved by a successful lock drive the write-back, so the unlock must be
 * given the same storage and level. The region helpers turn a RECT into a region and test it
 * against a level; the lock itself does no such test.
 */
#include "platform/d3d9/core/ImageLocker.h"

#include "platform/d3d9/D3D9Enums.h"
#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/core/Backend.h"

namespace d3d9core
{

HRESULT ImageLocker::Lock(Backend& backend, Storage& storage, UINT level, const Region& region, DWORD flags,
                          LockedBytes& out)
{
    if (locked_)
        return D3DERR_INVALIDCALL;
    const FormatInfo& format = storage.Format();
    // Offsets are counted in blocks, not pixels: in a DXT1 level, left = 8 gives 8 / 4 * 8 = 16
    // bytes and top = 8 gives block row 2.
    const UINT firstRow = region.top / format.blockSize;
    const UINT firstColumnBytes = region.left / format.blockSize * format.blockBytes;
    if (BYTE* memory = storage.LevelMemory(level))
    {
        out.rowPitch = storage.LevelRowPitch(level);
        out.slicePitch = storage.LevelSlicePitch(level);
        out.bits = memory + static_cast<size_t>(region.front) * out.slicePitch +
                   static_cast<size_t>(firstRow) * out.rowPitch + firstColumnBytes;
    }
    else
    {
        // Without level memory the data has to pass through the backend, so the lock is refused
        // where the backend cannot be called, even when it discards.
        if (!backend.CallableHere())
            return D3DERR_INVALIDCALL;
        // The staging buffer holds only the locked region, tightly packed, so its first byte is
        // the region's corner and its pitches differ from the level's.
        stagingRowPitch_ = RowPitch(format, region.right - region.left);
        stagingSlicePitch_ = stagingRowPitch_ * RowCount(format, region.bottom - region.top);
        const size_t bytes = static_cast<size_t>(stagingSlicePitch_) * (region.back - region.front);
        // A discarding lock hands out memory the caller overwrites: it is neither read back nor cleared.
        if (stagingBytes_ < bytes)
        {
            // The buffer only grows here; a smaller later lock reuses it, and stagingBytes_ must
            // match the real allocation for that test to hold.
            staging_.reset(new BYTE[bytes]);
            stagingBytes_ = bytes;
        }
        if ((flags & D3DLOCK_DISCARD) == 0)
        {
            HRESULT hr = backend.ReadRegion(storage, level, region, staging_.get(), stagingRowPitch_,
                                            stagingSlicePitch_);
            // Returning before locked_ is set leaves the locker unlocked after a failed read, so
            // the caller must not unlock but may lock again.
            if (FAILED(hr))
                return hr;
        }
        out.bits = staging_.get();
        out.rowPitch = stagingRowPitch_;
        out.slicePitch = stagingSlicePitch_;
    }
    locked_ = true;
    region_ = region;
    flags_ = flags;
    return D3D_OK;
}

HRESULT ImageLocker::Unlock(Backend& backend, Storage& storage, UINT level)
{
    if (!locked_)
        return D3DERR_INVALIDCALL;
    // Cleared before the write-back, so the lock is over even if a step below fails.
    locked_ = false;
    // The caller wrote straight into the level's own bytes, so there is nothing to copy back.
    if (storage.LevelMemory(level))
        return D3D_OK;
    HRESULT hr = D3D_OK;
    if (!(flags_ & D3DLOCK_READONLY))
    {
        if (!backend.CallableHere())
            return D3DERR_INVALIDCALL;
        hr = backend.WriteRegion(storage, level, region_, staging_.get(), stagingRowPitch_,
                                 stagingSlicePitch_);
    }
    // Dynamic images are locked again and again and keep their block; the others are locked to be
    // filled or read once, and do not hold a copy of themselves for their whole life.
    if (!(storage.Desc().usage & D3DUSAGE_DYNAMIC))
    {
        staging_.reset();
        stagingBytes_ = 0;
    }
    return hr;
}

bool RegionFitsLevel(const Storage& storage, UINT level, const Region& region)
{
    const UINT width = storage.LevelWidth(level);
    const UINT height = storage.LevelHeight(level);
    // Rejects empty and inverted regions first; with left < right established, checking only the
    // far edges against the level is enough to bound the near ones.
    if (region.left >= region.right || region.top >= region.bottom || region.front >= region.back)
        return false;
    if (region.right > width || region.bottom > height || region.back > storage.LevelDepth(level))
        return false;
    const UINT block = storage.Format().blockSize;
    if (block == 1)
        return true;
    // Block formats lock whole blocks, except where a level's edge cuts the last block short.
    const auto onEdge = [block](UINT value, UINT extent) { return value % block == 0 || value == extent; };
    // In a level 10 wide with 4 x 4 blocks, right may be 4, 8 or 10 but not 6, while left has to
    // be a multiple of 4.
    return region.left % block == 0 && region.top % block == 0 && onEdge(region.right, width) &&
           onEdge(region.bottom, height);
}

bool RegionFromRect(const Storage& storage, UINT level, const RECT* rect, Region& region)
{
    if (!rect)
    {
        region = storage.WholeLevel(level);
        region.back = 1;
        return true;
    }
    // Negative values must be refused before the casts below, which would turn them into huge
    // unsigned coordinates. The upper bounds are not checked here; RegionFitsLevel does that.
    if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top)
        return false;
    region = Region{static_cast<UINT>(rect->left),
                    static_cast<UINT>(rect->top),
                    static_cast<UINT>(rect->right),
                    static_cast<UINT>(rect->bottom),
                    0,
                    1};
    return true;
}

} // namespace d3d9core
