#pragma once

// A frame's fills drawn with plain OpenGL and trivial shaders, behind a header that names no OpenGL
// type: the yardstick for a frame drawn through our device. The caller describes the frame as targets
// (size and Direct3D format, with or without depth) and steps (clears, and textured rectangles with a
// blend in Direct3D terms); the fills are the same, the shaders do nothing but sample one texture:
// a small sprite, another target, or a picture of the size, format and mip levels the frame's own draw
// reads (a level's 1920 x 1080 picture costs its reads, which a sprite that stays in cache would not).

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/bench/PlainGLWindow.h"

#include <memory>
#include <vector>

namespace fillbench
{

struct FillTarget
{
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    // A D24S8 depth-stencil buffer of the same size beside the colour.
    bool depthStencil = false;
    // The window's own back buffer (the size of the window, no depth): what is drawn there is shown by
    // the swap alone. It cannot be read as a texture.
    bool window = false;
};

// Direct3D blend states (D3DBLENDOP_*, D3DBLEND_*); the alpha ones apply when separateAlpha is set.
struct FillBlend
{
    bool enabled = false;
    DWORD op = D3DBLENDOP_ADD;
    DWORD source = D3DBLEND_ONE;
    DWORD destination = D3DBLEND_ZERO;
    bool separateAlpha = false;
    DWORD alphaOp = D3DBLENDOP_ADD;
    DWORD alphaSource = D3DBLEND_ONE;
    DWORD alphaDestination = D3DBLEND_ZERO;
};

// In pixels of the target, top-left origin.
struct FillRect
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// A turned quad in pixels of the target, its corners as a strip takes them: the ones the texture's
// left-top, right-top, left-bottom and right-bottom corners map to.
struct FillPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

struct FillQuad
{
    FillPoint corners[4];
};

// A picture the rectangles read in place of the sprite. With more than one level it is read as a
// minified picture should be, from the level nearest the screen's size (the mip level's nearest, each
// level filtered linearly).
struct FillPicture
{
    // 0: no picture (the sprite or a target is read).
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    UINT levels = 1;
};

struct FillStep
{
    enum class Kind
    {
        // Colour (and depth and stencil when the target has them) of the whole target, or of its
        // rectangles only when the step has any.
        Clear,
        // The rectangles (or the quads) in one instanced draw, each sampling a texture.
        Rects
    };
    Kind kind = Kind::Rects;
    int target = 0;
    // A second colour target written by the same draw (-1: none).
    int secondTarget = -1;
    // The target whose colour the rectangles sample (-1: the picture, or a small sprite texture).
    int sourceTarget = -1;
    FillPicture picture;
    // The texture coordinates at every rectangle's corners (left, top, right, bottom): the part of the
    // texture the rectangles stretch over them.
    FillRect uv{0.0f, 0.0f, 1.0f, 1.0f};
    FillBlend blend;
    bool depthTest = false;
    bool depthWrite = false;
    std::vector<FillRect> rects;
    // Turned quads (a draw's particles stretched along their motion or turned by their axis), drawn by
    // the same step after its rectangles: as many pixels in as many partly covered blocks as the frame's
    // own quads.
    std::vector<FillQuad> quads;
    // The frame's pass the step belongs to, for timings split by pass (empty: none named).
    const char* pass = "";
};

struct FillPlan
{
    std::vector<FillTarget> targets;
    std::vector<FillStep> steps;
    // The target shown in the window at the end of the frame: copied into the window and swapped, or
    // swapped alone when it is the window.
    int presentTarget = 0;
};

class GLFillRenderer;

// Where the yardstick's frames go (see PlainGLWindow.h).
using FillWindow = plaingl::PlainWindow;

// The batches of work a frame of the plan gives the driver: each run of steps into one framebuffer
// (a clear's and a draw's into the same target differ when the draw writes a second one), and the
// copy to the window.
int PlanWorkBatches(const FillPlan& plan);

class PlainGLFills
{
public:
    // A context of its own on a window of the given size; null when OpenGL cannot start (or no context
    // is current to lend its window).
    static std::unique_ptr<PlainGLFills> Create(UINT windowWidth, UINT windowHeight,
                                                FillWindow window = FillWindow::Hidden);
    ~PlainGLFills();
    PlainGLFills(const PlainGLFills&) = delete;
    PlainGLFills& operator=(const PlainGLFills&) = delete;

    // The plan's steps, the target shown in the window, and the wait until everything is drawn. The
    // targets are made at the first frame and whenever the plan's targets change.
    bool DrawFrame(const FillPlan& plan);
    // DrawFrame with a wait after every step: stepMs[i] is the milliseconds step i took, drawn and
    // waited for (the waits keep the steps from overlapping, so the sum is above the frame's time).
    bool DrawFrameStepByStep(const FillPlan& plan, std::vector<double>& stepMs);

private:
    PlainGLFills();
    std::unique_ptr<GLFillRenderer> renderer_;
};

} // namespace fillbench
