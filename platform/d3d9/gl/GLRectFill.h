#pragma once

// Fills rectangles of the bound framebuffer's colour images with one colour in a single draw of their
// quads. A software rasteriser makes each scissored clear a quad of its own, sent through its whole
// pipeline on the calling thread with its state saved and restored around it; a clear of many small
// rectangles costs far less as one draw. The fill writes what a clear would: every channel of every
// colour image, blending, tests and culling off.

#include "platform/d3d9/gl/GLState.h"

#include <array>
#include <vector>

namespace d3d9gl
{

class GLRectFill
{
public:
    GLRectFill(const GLFunctions& gl, GLState& state) : gl_(gl), state_(state) {}
    ~GLRectFill();
    GLRectFill(const GLRectFill&) = delete;
    GLRectFill& operator=(const GLRectFill&) = delete;

    // Fills the rectangles, in the rows of the bound framebuffer of width x height pixels (as its
    // scissor counts them), with the colour; leaves the state it set in the cache. False, with nothing
    // drawn, when the program does not build.
    bool Fill(const std::vector<Rect>& rects, const std::array<float, 4>& colour, GLsizei width,
              GLsizei height);

private:
    bool Build();

    const GLFunctions& gl_;
    GLState& state_;
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLint rectsLocation_ = -1;
    GLint colourLocation_ = -1;
    bool failed_ = false;
    std::vector<float> corners_;
};

} // namespace d3d9gl
