#pragma once

// The same sprite scene drawn with plain OpenGL 3.3 calls: the yardstick for the device's overhead.

#include "platform/d3d9/bench/PlainGLWindow.h"
#include "platform/d3d9/bench/SpriteScene.h"
#include "platform/d3d9/gl/GLFunctions.h"

#include <vector>

namespace spritebench
{

class GLSpriteRenderer
{
public:
    GLSpriteRenderer() = default;
    ~GLSpriteRenderer();
    GLSpriteRenderer(const GLSpriteRenderer&) = delete;
    GLSpriteRenderer& operator=(const GLSpriteRenderer&) = delete;

    bool Initialise(UINT maxSprites, plaingl::PlainWindow window = plaingl::PlainWindow::Hidden);
    bool RenderFrame(const SpriteScene& scene, const std::vector<UINT>& draws, UINT frame);
    // Given quads (four vertices each, in the scene's vertex order) alpha-blended with the sprite
    // texture over a cleared target, `quadsPerDraw` quads a draw.
    bool RenderQuads(const std::vector<SpriteVertex>& quads, UINT quadsPerDraw);

private:
    GLuint MakeTexture(GLsizei size, const std::vector<std::uint32_t>& pixels);
    GLuint MakeVertexArray(GLuint buffer);
    bool BuildProgram();
    void PresentAndWait();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool ownsWindow_ = true;
    d3d9gl::GLFunctions gl_;
    GLuint program_ = 0;
    GLuint background_ = 0, sprite_ = 0;
    GLuint backgroundVertices_ = 0, spriteVertices_ = 0, indices_ = 0;
    GLuint backgroundArray_ = 0, spriteArray_ = 0;
    GLsizeiptr spriteBytes_ = 0;
    std::vector<SpriteVertex> staging_;
};

} // namespace spritebench
