/*
 * Holds the common description of a resource's pixels and the variant that keeps each level in its
 * own heap block. The base class answers as storage without memory, and MemoryStorage overrides
 * both answers. Its FillClear remembers recently cleared areas to avoid writing the same pixel
 * twice, and LevelMemory drops that record because its caller may change the bytes. Code that
 * writes to a level by another path must drop the record too.
 */
#include "platform/d3d9/core/Storage.h"

#include "platform/d3d9/core/ImageOps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace d3d9core
{

Storage::Storage(const StorageDesc& desc) : desc_(desc), format_(FindFormat(desc.format)) {}

Region Storage::WholeLevel(UINT level) const
{
    return Region{0, 0, LevelWidth(level), LevelHeight(level), 0, LevelDepth(level)};
}

BYTE* Storage::LevelMemory(UINT /*level*/)
{
    return nullptr;
}

bool Storage::FillClear(UINT /*level*/, const RECT& /*rect*/, const BYTE* /*pixel*/, UINT /*pixelBytes*/)
{
    return false;
}

void MemoryStorage::FreeLevel::operator()(BYTE* memory) const
{
    std::free(memory);
}

MemoryStorage::MemoryStorage(const StorageDesc& desc) : Storage(desc)
{
    levels_.reserve(desc.levels);
    for (UINT level = 0; level < desc.levels; ++level)
    {
        const size_t bytes = static_cast<size_t>(LevelSlicePitch(level)) * LevelDepth(level);
        // A level of 0 bytes still asks for 1, because calloc may return null for a size of 0 and
        // the check below would take that for a failed allocation.
        auto* memory = static_cast<BYTE*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
        if (!memory)
            throw std::bad_alloc();
        levels_.emplace_back(memory);
    }
}

BYTE* MemoryStorage::LevelMemory(UINT level)
{
    known_.rects.clear();
    return level < levels_.size() ? levels_[level].get() : nullptr;
}

void MemoryStorage::Fill(UINT level, const RECT& rect, const BYTE* pixel, UINT pixelBytes)
{
    // Empty rectangles are expected: a band in FillClear collapses to nothing when the known area
    // touches that edge.
    if (rect.left < rect.right && rect.top < rect.bottom)
        FillPixels(levels_[level].get(), LevelRowPitch(level), pixelBytes, rect.left, rect.top, rect.right,
                   rect.bottom, pixel);
}

bool MemoryStorage::FillClear(UINT level, const RECT& rect, const BYTE* pixel, UINT pixelBytes)
{
    if (level >= levels_.size() || pixelBytes == 0 || pixelBytes > sizeof(known_.pixel))
        return level < levels_.size();
    // The rectangle is clipped to the level before anything is written or remembered: {-5, 0, 20,
    // 20} on a 16x16 level becomes {0, 0, 16, 16}.
    const RECT area{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
                    std::min(rect.right, static_cast<LONG>(LevelWidth(level))),
                    std::min(rect.bottom, static_cast<LONG>(LevelHeight(level)))};
    if (area.left >= area.right || area.top >= area.bottom)
        return true;
    const auto contains = [](const RECT& outer, const RECT& inner)
    {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    };
    const bool samePixel = !known_.rects.empty() && known_.level == level &&
                           known_.pixelBytes == pixelBytes &&
                           std::memcmp(known_.pixel, pixel, pixelBytes) == 0;
    // All remembered areas share one level and one pixel value. A clear that differs in either may
    // overwrite them, so the list starts anew.
    if (!samePixel)
    {
        known_.rects.clear();
        known_.level = level;
        std::memcpy(known_.pixel, pixel, pixelBytes);
        known_.pixelBytes = pixelBytes;
    }
    if (std::any_of(known_.rects.begin(), known_.rects.end(),
                    [&](const RECT& k) { return contains(k, area); }))
        return true;
    // The largest known area inside this one stays as it is; the bands around it are filled.
    const RECT* inside = nullptr;
    const auto size = [](const RECT& r)
    { return static_cast<long long>(r.right - r.left) * (r.bottom - r.top); };
    for (const RECT& k : known_.rects)
        if (contains(area, k) && (!inside || size(k) > size(*inside)))
            inside = &k;
    if (inside)
    {
        const RECT k = *inside;
        // The top and bottom bands take the full width and the side bands only the height of the
        // known area, so no pixel is filled twice. With {10, 10, 50, 50} known inside {0, 0, 100,
        // 100}, the bands cover 1000, 5000, 400 and 2000 pixels, 8400 in place of 10000.
        Fill(level, RECT{area.left, area.top, area.right, k.top}, pixel, pixelBytes);
        Fill(level, RECT{area.left, k.bottom, area.right, area.bottom}, pixel, pixelBytes);
        Fill(level, RECT{area.left, k.top, k.left, k.bottom}, pixel, pixelBytes);
        Fill(level, RECT{k.right, k.top, area.right, k.bottom}, pixel, pixelBytes);
    }
    else
        Fill(level, area, pixel, pixelBytes);
    // Areas inside the new one add nothing to the record. This comes after the fills because it
    // invalidates the pointer found above.
    std::erase_if(known_.rects, [&](const RECT& k) { return contains(area, k); });
    // The oldest area makes room; forgetting it costs at most a repeated fill.
    if (known_.rects.size() >= kKnownClears)
        known_.rects.erase(known_.rects.begin());
    known_.rects.push_back(area);
    return true;
}

} // namespace d3d9core
