#pragma once

// Wide-line geometry (16-byte vertices: x, y in pixels, a colour 0xAARRGGBB, u across the line;
// 16-bit indices counted from each batch's first vertex) uploaded and drawn with plain OpenGL, one
// draw per batch with a 64-texel falloff texture, alpha-blended into a 1280 x 720 target. The
// yardstick of the engine's wide lines; its header names no OpenGL type.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace linebench
{

struct TPlainLineBatch
{
    unsigned firstIndex;
    unsigned firstVertex;
    unsigned vertexCount;
    unsigned indexCount;
};

class PlainGLLines
{
public:
    // Null when OpenGL cannot start.
    static std::unique_ptr<PlainGLLines> Create();
    ~PlainGLLines();
    PlainGLLines(const PlainGLLines&) = delete;
    PlainGLLines& operator=(const PlainGLLines&) = delete;

    // Uploads the vertices and indices, draws every batch and waits for the GPU.
    bool DrawFrame(const void* vertices, std::size_t vertexCount, const std::uint16_t* indices,
                   std::size_t indexCount, const std::vector<TPlainLineBatch>& batches);

private:
    struct TState;
    PlainGLLines();
    std::unique_ptr<TState> state_;
};

} // namespace linebench
