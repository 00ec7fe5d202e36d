/*
 * Generates the sprite scene's data on the CPU: vertices, texture pixels, indices and draw sizes.
 * Placements are fixed at construction from a constant seed, and WriteSprites derives positions
 * from them and the frame number alone, so frames and ranges can be written in any order with the
 * same result.
 */
#include "platform/d3d9/bench/SpriteScene.h"

#include <cmath>

namespace spritebench
{
namespace
{
// A small fixed generator, so every run and both renderers draw the same scene.
std::uint32_t NextRandom(std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    // The lowest bits of such a generator repeat after few steps, so they are dropped.
    return state >> 8;
}

float Unit(std::uint32_t& state)
{
    return static_cast<float>(NextRandom(state) & 0xFFFFu) / 65535.0f;
}

void WriteQuad(float left, float top, float size, std::uint32_t colour, SpriteVertex* out)
{
    out[0] = {left, top, 0.0f, 0.0f, colour};
    out[1] = {left + size, top, 1.0f, 0.0f, colour};
    out[2] = {left, top + size, 0.0f, 1.0f, colour};
    out[3] = {left + size, top + size, 1.0f, 1.0f, colour};
}
} // namespace

SpriteScene::SpriteScene(UINT spriteCount)
{
    std::uint32_t state = 12345u;
    positions_.reserve(spriteCount);
    for (UINT i = 0; i < spriteCount; ++i)
    {
        Placement p{};
        p.x = Unit(state) * (kScreenWidth - kSpriteSize);
        p.y = Unit(state) * (kScreenHeight - kSpriteSize);
        p.dx = Unit(state) * 4.0f - 2.0f;
        p.dy = Unit(state) * 4.0f - 2.0f;
        // Alpha is 0xC0, about three quarters, and each colour channel is at least 0x40, so no
        // sprite is black.
        p.colour = 0xC0000000u | (NextRandom(state) & 0x00FFFFFFu) | 0x00404040u;
        positions_.push_back(p);
    }
}

void SpriteScene::WriteSprites(UINT frame, UINT first, UINT count, SpriteVertex* out) const
{
    const float t = static_cast<float>(frame % 64u);
    for (UINT i = 0; i < count; ++i)
    {
        const Placement& p = positions_[first + i];
        // Drift is at most 2 * 63 = 126 pixels either way, so adding the screen width keeps the
        // argument positive; fmod of a negative one would put the sprite off screen.
        const float x = std::fmod(p.x + p.dx * t + kScreenWidth, kScreenWidth - kSpriteSize);
        const float y = std::fmod(p.y + p.dy * t + kScreenHeight, kScreenHeight - kSpriteSize);
        WriteQuad(x, y, kSpriteSize, p.colour, out + static_cast<size_t>(i) * 4);
    }
}

void SpriteScene::WriteBackground(SpriteVertex* out)
{
    out[0] = {0.0f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFFu};
    out[1] = {static_cast<float>(kScreenWidth), 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu};
    out[2] = {0.0f, static_cast<float>(kScreenHeight), 0.0f, 1.0f, 0xFFFFFFFFu};
    out[3] = {static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight), 1.0f, 1.0f, 0xFFFFFFFFu};
}

std::vector<std::uint32_t> SpriteScene::SpritePixels()
{
    std::vector<std::uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            const float dx = (static_cast<float>(x) - 31.5f) / 32.0f;
            const float dy = (static_cast<float>(y) - 31.5f) / 32.0f;
            const float edge = 1.0f - std::sqrt(dx * dx + dy * dy);
            // Opaque up to three quarters of the radius, then linear to 0 at the rim: edge 0.125
            // gives 0.5, stored as 127. In the corners edge is negative, hence the clamp before
            // the unsigned cast.
            const float alpha = edge <= 0.0f ? 0.0f : (edge >= 0.25f ? 1.0f : edge * 4.0f);
            pixels[static_cast<size_t>(y * 64 + x)] =
                (static_cast<std::uint32_t>(alpha * 255.0f) << 24) | 0x00FFFFFFu;
        }
    }
    return pixels;
}

std::vector<std::uint32_t> SpriteScene::BackgroundPixels()
{
    std::vector<std::uint32_t> pixels(256 * 256);
    for (std::uint32_t y = 0; y < 256; ++y)
    {
        for (std::uint32_t x = 0; x < 256; ++x)
            pixels[y * 256 + x] = 0xFF000000u | (x << 16) | (y << 8) | ((x ^ y) & 0xFFu);
    }
    return pixels;
}

std::vector<std::uint16_t> SpriteScene::QuadIndices(UINT sprites)
{
    std::vector<std::uint16_t> indices;
    indices.reserve(static_cast<size_t>(sprites) * 6);
    for (UINT i = 0; i < sprites; ++i)
    {
        // Quad 2 gives 8, 9, 10, 10, 9, 11, two triangles of the same winding. Sixteen bits reach
        // vertex 65535, so 16384 quads is the limit.
        const auto base = static_cast<std::uint16_t>(i * 4);
        for (std::uint16_t corner : {0, 1, 2, 2, 1, 3})
            indices.push_back(static_cast<std::uint16_t>(base + corner));
    }
    return indices;
}

std::vector<UINT> SplitIntoDraws(UINT sprites, UINT draws)
{
    // The remainder is spread one each over the first draws: 10 sprites in 3 draws give 4, 3, 3.
    // `draws` is a divisor and must not be 0.
    std::vector<UINT> counts(draws, sprites / draws);
    for (UINT i = 0; i < sprites % draws; ++i)
        ++counts[i];
    return counts;
}

} // namespace spritebench
