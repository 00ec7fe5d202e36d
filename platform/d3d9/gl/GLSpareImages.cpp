/*
 * Keeps spare image names in a plain list, with a running byte total that grows in Keep and
 * shrinks in Take and TakeAll, so the limit check matches what the list holds.
 */
#include "platform/d3d9/gl/GLSpareImages.h"

namespace d3d9gl
{

bool IsTargetImage(const d3d9core::StorageDesc& desc)
{
    using d3d9core::StorageKind;
    if (desc.pool != D3DPOOL_DEFAULT)
        return false;
    return desc.kind == StorageKind::RenderTargetSurface || desc.kind == StorageKind::DepthStencilSurface ||
           (desc.kind == StorageKind::Texture2D && (desc.usage & D3DUSAGE_RENDERTARGET));
}

GLImageShape ImageShape(const d3d9core::StorageDesc& desc, GLenum target)
{
    return GLImageShape{target, desc.format, desc.usage, desc.width, desc.height, desc.levels};
}

bool GLSpareImages::Keep(const GLImageShape& shape, GLuint name)
{
    // Name 0 is refused because Take returns 0 for no match. A 1920x1080 image counts 16,588,800
    // bytes, so sixteen fit under the 268,435,456 limit and a seventeenth is refused.
    if (name == 0 || bytes_ + shape.Bytes() > kByteLimit)
        return false;
    spares_.push_back(Spare{shape, name});
    bytes_ += shape.Bytes();
    return true;
}

GLuint GLSpareImages::Take(const GLImageShape& shape)
{
    for (auto it = spares_.begin(); it != spares_.end(); ++it)
    {
        if (!(it->shape == shape))
            continue;
        const GLuint name = it->name;
        bytes_ -= it->shape.Bytes();
        spares_.erase(it);
        return name;
    }
    return 0;
}

std::vector<GLSpareImages::Spare> GLSpareImages::TakeAll()
{
    std::vector<Spare> all;
    all.swap(spares_);
    bytes_ = 0;
    return all;
}

} // namespace d3d9gl
