#pragma once

// The sprite scene drawn with plain OpenGL, behind a header that names no OpenGL type, so benchmarks
// above the platform layer can measure against it in the same run.

#include "platform/d3d9/bench/PlainGLWindow.h"
#include "platform/d3d9/bench/SpriteScene.h"

#include <memory>
#include <vector>

namespace spritebench
{

class GLSpriteRenderer;

class PlainGLSprites
{
public:
    // A context of its own on the chosen window; null when OpenGL cannot start (or no context is
    // current to lend its window).
    static std::unique_ptr<PlainGLSprites> Create(UINT maxSprites,
                                                  plaingl::PlainWindow window = plaingl::PlainWindow::Hidden);
    ~PlainGLSprites();
    PlainGLSprites(const PlainGLSprites&) = delete;
    PlainGLSprites& operator=(const PlainGLSprites&) = delete;

    // One frame in `draws.size()` sprite draws, presented and waited for.
    bool RenderFrame(const SpriteScene& scene, const std::vector<UINT>& draws, UINT frame);
    // The given quads (four vertices each: top-left, top-right, bottom-left, bottom-right) blended
    // over a cleared target, `quadsPerDraw` a draw, presented and waited for. False when they do not
    // fit the `maxSprites` the renderer was made for.
    bool RenderQuads(const std::vector<SpriteVertex>& quads, UINT quadsPerDraw);

private:
    PlainGLSprites();
    std::unique_ptr<GLSpriteRenderer> renderer_;
};

} // namespace spritebench
