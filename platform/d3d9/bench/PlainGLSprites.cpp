/*
 * Passes sprite frames and quads on to a GLSpriteRenderer kept behind a pointer, and yields no
 * object when that renderer fails to initialise.
 */
#include "platform/d3d9/bench/PlainGLSprites.h"

#include "platform/d3d9/bench/GLSpriteRenderer.h"

namespace spritebench
{

PlainGLSprites::PlainGLSprites() : renderer_(std::make_unique<GLSpriteRenderer>()) {}

// Defaulted here, where GLSpriteRenderer is a complete type, because unique_ptr needs one to
// delete it.
PlainGLSprites::~PlainGLSprites() = default;

std::unique_ptr<PlainGLSprites> PlainGLSprites::Create(UINT maxSprites, plaingl::PlainWindow window)
{
    std::unique_ptr<PlainGLSprites> sprites(new PlainGLSprites());
    if (!sprites->renderer_->Initialise(maxSprites, window))
        sprites.reset();
    return sprites;
}

bool PlainGLSprites::RenderFrame(const SpriteScene& scene, const std::vector<UINT>& draws, UINT frame)
{
    return renderer_->RenderFrame(scene, draws, frame);
}

bool PlainGLSprites::RenderQuads(const std::vector<SpriteVertex>& quads, UINT quadsPerDraw)
{
    return renderer_->RenderQuads(quads, quadsPerDraw);
}

} // namespace spritebench
