#pragma once

// Render-target images the device let go of since the last present, kept for a new target of the
// same shape. A device reset releases every target and makes the same ones again at once; handing
// the old image back spares the driver a fresh allocation, which a software rasteriser zero-fills
// page by page. What nobody took by the next present is deleted then.

#include "platform/d3d9/D3D9Formats.h"
#include "platform/d3d9/core/Storage.h"
#include "platform/d3d9/gl/GLFunctions.h"

#include <cstddef>
#include <vector>

namespace d3d9gl
{

struct GLImageShape
{
    GLenum target = 0; // GL_TEXTURE_2D or GL_RENDERBUFFER
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD usage = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned levels = 0;

    bool operator==(const GLImageShape&) const = default;
    // Level 0 at 8 bytes a texel (the widest target format): what the keeper counts against its limit.
    std::size_t Bytes() const { return static_cast<std::size_t>(width) * height * 8; }
};

// Whether an image of this description may be handed on: colour targets (render-target textures
// and surfaces) and depth-stencil surfaces, whose first contents are undefined on Direct3D too.
bool IsTargetImage(const d3d9core::StorageDesc& desc);
GLImageShape ImageShape(const d3d9core::StorageDesc& desc, GLenum target);

class GLSpareImages
{
public:
    // At most this many bytes wait for a taker; an image past it is deleted at once.
    static constexpr std::size_t kByteLimit = std::size_t{256} << 20;

    // Keeps the name for a later Take; false (the caller deletes it) when the limit is reached.
    bool Keep(const GLImageShape& shape, GLuint name);
    // A kept image of exactly this shape (it leaves the keeper), or 0.
    GLuint Take(const GLImageShape& shape);
    struct Spare
    {
        GLImageShape shape;
        GLuint name;
    };
    // Every kept image, for deleting; the keeper is empty afterwards.
    std::vector<Spare> TakeAll();
    bool Empty() const { return spares_.empty(); }

private:
    std::vector<Spare> spares_;
    std::size_t bytes_ = 0;
};

} // namespace d3d9gl
