#pragma once

// The benchmark's scene: a full-screen background and N alpha-blended 48 x 48 sprites that drift a
// little every frame, written as quads (four vertices each, indexed 0 1 2 2 1 3).

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <vector>

namespace spritebench
{

inline constexpr UINT kScreenWidth = 1280;
inline constexpr UINT kScreenHeight = 720;
inline constexpr float kSpriteSize = 48.0f;

struct SpriteVertex
{
    float x, y; // pixels, top-left origin
    float u, v;
    std::uint32_t colour; // 0xAARRGGBB
};

class SpriteScene
{
public:
    explicit SpriteScene(UINT spriteCount);

    UINT SpriteCount() const { return static_cast<UINT>(positions_.size()); }
    // Writes the quads of sprites [first, first + count) for frame `frame`.
    void WriteSprites(UINT frame, UINT first, UINT count, SpriteVertex* out) const;
    static void WriteBackground(SpriteVertex* out);

    // A 64 x 64 sprite with a soft round edge and a 256 x 256 opaque background, 0xAARRGGBB rows.
    static std::vector<std::uint32_t> SpritePixels();
    static std::vector<std::uint32_t> BackgroundPixels();
    // Indices of `sprites` quads.
    static std::vector<std::uint16_t> QuadIndices(UINT sprites);

private:
    struct Placement
    {
        float x, y, dx, dy;
        std::uint32_t colour;
    };
    std::vector<Placement> positions_;
};

// How many sprites each draw of a frame takes: the count split as evenly as possible.
std::vector<UINT> SplitIntoDraws(UINT sprites, UINT draws);

} // namespace spritebench
