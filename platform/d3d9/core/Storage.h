#pragma once

// The pixels of one resource (all its levels) as a backend keeps them: in memory, or in a GPU object
// of the backend's own.

#include "platform/d3d9/D3D9Formats.h"
#include "platform/d3d9/MipLevels.h"
#include "platform/d3d9/core/FormatInfo.h"

#include <memory>
#include <vector>

namespace d3d9core
{

enum class StorageKind
{
    Texture2D,
    Texture3D,
    RenderTargetSurface,
    DepthStencilSurface,
    PlainSurface
};

struct StorageDesc
{
    StorageKind kind = StorageKind::Texture2D;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 1;
    UINT height = 1;
    UINT depth = 1;
    UINT levels = 1;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
};

// A region of one level, in pixels, with Direct3D's exclusive right, bottom and back edges.
struct Region
{
    UINT left = 0;
    UINT top = 0;
    UINT right = 0;
    UINT bottom = 0;
    UINT front = 0;
    UINT back = 1;
};

class Storage
{
public:
    explicit Storage(const StorageDesc& desc);
    virtual ~Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    const StorageDesc& Desc() const { return desc_; }
    const FormatInfo& Format() const { return *format_; }
    UINT LevelWidth(UINT level) const { return d3d9mip::LevelExtent(desc_.width, level); }
    UINT LevelHeight(UINT level) const { return d3d9mip::LevelExtent(desc_.height, level); }
    UINT LevelDepth(UINT level) const { return d3d9mip::LevelExtent(desc_.depth, level); }
    UINT LevelRowPitch(UINT level) const { return RowPitch(*format_, LevelWidth(level)); }
    UINT LevelSlicePitch(UINT level) const
    {
        return LevelRowPitch(level) * RowCount(*format_, LevelHeight(level));
    }
    Region WholeLevel(UINT level) const;

    // The level's bytes when this storage keeps its images in memory, rows and slices packed at the
    // pitches above; null for GPU storage.
    virtual BYTE* LevelMemory(UINT level);
    // Fills the rectangle of the level (inside its size) with the pixel of a clear; false for GPU
    // storage, which the backend clears itself.
    virtual bool FillClear(UINT level, const RECT& rect, const BYTE* pixel, UINT pixelBytes);

private:
    StorageDesc desc_;
    const FormatInfo* format_;
};

// Storage that keeps every level in memory: the null device's images and the system-memory pool.
class MemoryStorage final : public Storage
{
public:
    explicit MemoryStorage(const StorageDesc& desc);
    // Whoever asks for the bytes may write them: the cleared areas are forgotten.
    BYTE* LevelMemory(UINT level) override;
    // Writes only what is not known to hold the pixel already.
    bool FillClear(UINT level, const RECT& rect, const BYTE* pixel, UINT pixelBytes) override;

private:
    // A device without a screen clears the same text and depth areas frame after frame and its draws
    // write no pixels: the areas of one level cleared to one pixel since the bytes were last handed
    // out hold it still, and a clear inside one of them, or around one, has that much less to do.
    static constexpr std::size_t kKnownClears = 4;
    struct KnownClears
    {
        UINT level = 0;
        BYTE pixel[16] = {};
        UINT pixelBytes = 0;
        std::vector<RECT> rects; // the newest last
    };
    void Fill(UINT level, const RECT& rect, const BYTE* pixel, UINT pixelBytes);
    KnownClears known_;
    struct FreeLevel
    {
        void operator()(BYTE* memory) const;
    };
    // Zeroed by the allocator: large levels (render targets) come as fresh zero pages, written only
    // where they are drawn.
    std::vector<std::unique_ptr<BYTE, FreeLevel>> levels_;
};

} // namespace d3d9core
