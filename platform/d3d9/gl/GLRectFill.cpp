/*
 * Draws rectangles as pairs of triangles without any vertex buffer: the vertex shader picks each
 * corner out of a uniform array by gl_VertexID. Fill builds the program on first use, sets the
 * state it needs through the shared cache, converts pixel edges to clip space and draws in
 * batches. The array size in the shader text and the batch size are the same constant and must
 * stay so.
 */
#include "platform/d3d9/gl/GLRectFill.h"

#include "platform/d3d9/gl/GLLinkStages.h"

#include <algorithm>
#include <string>

namespace d3d9gl
{
namespace
{
// The rectangles one draw takes: their corners are uniforms, which OpenGL 3.3 guarantees room for.
constexpr std::size_t kRectsPerDraw = 128;
// Two triangles per rectangle; the shader text divides gl_VertexID by the same 6.
constexpr GLsizei kVerticesPerRect = 6;

// Vertex 8, for example, belongs to rectangle 8 / 6 = 1 and is its corner 8 % 6 = 2, the left top.
std::string VertexText()
{
    return "#version 330 core\n"
           "uniform vec4 rects[" +
           std::to_string(kRectsPerDraw) + R"(]; // left, bottom, right, top in clip space
void main()
{
    vec4 r = rects[gl_VertexID / 6];
    int corner = gl_VertexID % 6;
    // Left bottom, right bottom, left top; left top, right bottom, right top.
    bool right = corner == 1 || corner == 4 || corner == 5;
    bool top = corner == 2 || corner == 3 || corner == 5;
    gl_Position = vec4(right ? r.z : r.x, top ? r.w : r.y, 0.0, 1.0);
}
)";
}

// Every draw buffer gets the colour, as a clear writes them all.
constexpr const char* kFragmentText = R"(#version 330 core
uniform vec4 colour;
layout(location = 0) out vec4 colour0;
layout(location = 1) out vec4 colour1;
layout(location = 2) out vec4 colour2;
layout(location = 3) out vec4 colour3;
void main()
{
    colour0 = colour;
    colour1 = colour;
    colour2 = colour;
    colour3 = colour;
}
)";

// Maps a pixel edge to clip space: in 640 pixels, 0 gives -1, 160 gives -0.5 and 640 gives 1. The
// size must not be 0, which Fill rules out.
float ClipOf(GLint pixel, GLsizei pixels)
{
    return 2.0f * static_cast<float>(pixel) / static_cast<float>(pixels) - 1.0f;
}
} // namespace

GLRectFill::~GLRectFill()
{
    // GL may hand out a deleted name again, so the state cache is told before each object goes.
    if (program_)
    {
        state_.ForgetProgram(program_);
        gl_.DeleteProgram(program_);
    }
    if (vertexArray_)
    {
        state_.ForgetVertexArray(vertexArray_);
        gl_.DeleteVertexArrays(1, &vertexArray_);
    }
}

// Builds on the first call only; later calls return the remembered outcome, so a failed build is
// not repeated for every fill.
bool GLRectFill::Build()
{
    if (program_ || failed_)
        return !failed_;
    std::string log;
    program_ = LinkStages(gl_, VertexText(), kFragmentText, log);
    if (program_)
    {
        rectsLocation_ = gl_.GetUniformLocation(program_, "rects");
        colourLocation_ = gl_.GetUniformLocation(program_, "colour");
        // The vertex array holds no attributes, but a core profile does not draw without one
        // bound.
        gl_.GenVertexArrays(1, &vertexArray_);
    }
    failed_ = !program_ || rectsLocation_ < 0 || colourLocation_ < 0 || !vertexArray_;
    return !failed_;
}

bool GLRectFill::Fill(const std::vector<Rect>& rects, const std::array<float, 4>& colour, GLsizei width,
                      GLsizei height)
{
    if (width <= 0 || height <= 0 || !Build())
        return false;
    state_.UseProgram(program_);
    state_.BindVertexArray(vertexArray_);
    state_.SetBlend(BlendState{});
    state_.SetColourMask(0xF);
    state_.SetDepth(false, false, GL_LESS);
    state_.SetDepthBias(0.0f, 0.0f);
    state_.SetStencil(false, StencilFace{}, StencilFace{}, 0xFFFFFFFFu);
    // When rowSign is -1 the quads are mirrored and their winding turns round, so culling by
    // either face could lose them.
    state_.SetCull(GL_NONE);
    state_.SetPolygonMode(GL_FILL);
    state_.SetScissor(false);
    // The viewport spans the whole framebuffer, the range ClipOf assumes for its edges.
    state_.SetViewport(Rect{0, 0, width, height}, 0.0f, 1.0f);
    gl_.Uniform4fv(colourLocation_, 1, colour.data());
    // Rows count up from the framebuffer's first; clip space's y does too unless its top is that row.
    const float rowSign = state_.ClipTopOnFirstRow() ? -1.0f : 1.0f;
    // 300 rectangles go out as draws of 128, 128 and 44. An empty list draws nothing and still
    // returns true.
    for (std::size_t first = 0; first < rects.size(); first += kRectsPerDraw)
    {
        const std::size_t count = std::min(kRectsPerDraw, rects.size() - first);
        corners_.clear();
        for (std::size_t i = first; i < first + count; ++i)
        {
            const Rect& r = rects[i];
            corners_.insert(corners_.end(),
                            {ClipOf(r.x, width), rowSign * ClipOf(r.y, height), ClipOf(r.x + r.width, width),
                             rowSign * ClipOf(r.y + r.height, height)});
        }
        gl_.Uniform4fv(rectsLocation_, static_cast<GLsizei>(count), corners_.data());
        gl_.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count) * kVerticesPerRect);
    }
    return true;
}

} // namespace d3d9gl
