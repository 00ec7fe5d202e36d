#pragma once

// The fill plan drawn with plain OpenGL 3.3 calls: two trivial programs (position from an instance
// rectangle or from a turned quad's corners, colour from one texture sample), one framebuffer per
// combination of targets.

#include "platform/d3d9/bench/PlainGLFills.h"
#include "platform/d3d9/gl/GLFunctions.h"

#include <map>
#include <tuple>
#include <vector>

struct SDL_Window;

namespace fillbench
{

class GLFillRenderer
{
public:
    GLFillRenderer() = default;
    ~GLFillRenderer();
    GLFillRenderer(const GLFillRenderer&) = delete;
    GLFillRenderer& operator=(const GLFillRenderer&) = delete;

    bool Initialise(UINT windowWidth, UINT windowHeight, FillWindow window);
    // With stepMs, each step is waited for and its milliseconds recorded there, one entry a step.
    bool DrawFrame(const FillPlan& plan, std::vector<double>* stepMs = nullptr);

private:
    // The rectangles' program and the turned quads' (positions from two instance attributes).
    struct Program
    {
        GLuint name = 0;
        GLint targetSizeLocation = -1;
        GLint uvRectLocation = -1;
    };
    struct Target
    {
        FillTarget desc;
        GLuint colour = 0;
        GLuint depth = 0;
    };

    bool BuildProgram(const char* vertexShader, Program& program);
    void UseProgram(const Program& program, const FillStep& step);
    void MakeSprite();
    void MakeVertexArray(GLuint& array, GLuint instances);
    GLuint Picture(const FillPicture& picture);
    void DeletePictures();
    void MakeTargets(const std::vector<FillTarget>& targets);
    void DeleteTargets();
    GLuint Framebuffer(int target, int second);
    void Clear(const FillStep& step);
    void DrawRects(const FillStep& step);
    void DrawInstances(const FillStep& step, const Program& program, GLuint array, GLuint buffer,
                       const void* records, size_t count, size_t recordBytes);
    void ApplyBlend(const FillBlend& blend);
    bool UsableStep(const FillStep& step) const;
    void Present(int target);
    void WaitForDrawing();

    SDL_Window* window_ = nullptr;
    // False when the window is lent by the context current at the start.
    bool ownsWindow_ = true;
    void* context_ = nullptr;
    d3d9gl::GLFunctions gl_;
    PFNGLDRAWBUFFERSPROC drawBuffers_ = nullptr;
    PFNGLDRAWARRAYSINSTANCEDPROC drawArraysInstanced_ = nullptr;
    UINT windowWidth_ = 0;
    UINT windowHeight_ = 0;
    Program rectProgram_;
    Program quadProgram_;
    GLuint sprite_ = 0;
    GLuint corners_ = 0;
    GLuint rects_ = 0;
    GLsizeiptr rectBytes_ = 0;
    GLuint quads_ = 0;
    GLuint vertexArray_ = 0;
    GLuint quadVertexArray_ = 0;
    std::vector<Target> targets_;
    std::map<std::tuple<int, int>, GLuint> framebuffers_;
    // Made at first use, kept for the renderer's life.
    std::map<std::tuple<UINT, UINT, D3DFORMAT, UINT>, GLuint> pictures_;
};

} // namespace fillbench
