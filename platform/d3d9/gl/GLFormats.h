#pragma once

// How each Direct3D format is stored in OpenGL: internal format, the client format and type that
// read and write its bytes exactly as Direct3D lays them out, and the swizzle that makes sampling
// return what Direct3D returns (A8 as 0,0,0,a; L8 as l,l,l,1; X8R8G8B8 with alpha 1).

#include "platform/d3d9/D3D9Formats.h"

#include <GL/glcorearb.h>

namespace d3d9gl
{

struct GLFormat
{
    GLenum internalFormat;
    GLenum format; // 0 for block-compressed formats
    GLenum type;
    GLint swizzle[4];
    bool depth;
    bool stencil;
};

// Null for formats OpenGL cannot hold.
const GLFormat* FindGLFormat(D3DFORMAT format);

} // namespace d3d9gl
