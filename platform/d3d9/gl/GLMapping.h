#pragma once

// Direct3D state values in OpenGL terms.

#include "platform/d3d9/D3D9Interfaces.h"

#include <GL/glcorearb.h>

namespace d3d9gl
{

GLenum BlendFactor(DWORD blend);
GLenum BlendEquation(DWORD operation);
GLenum CompareFunction(DWORD comparison);
GLenum StencilOperation(DWORD operation);
GLenum AddressMode(DWORD address);
GLenum MinificationFilter(DWORD minFilter, DWORD mipFilter);
GLenum MagnificationFilter(DWORD magFilter);
GLenum PrimitiveMode(D3DPRIMITIVETYPE type);

struct AttributeFormat
{
    GLint size; // components, or GL_BGRA for D3DCOLOR
    GLenum type;
    GLboolean normalised;
};

AttributeFormat AttributeFormatOf(D3DDECLTYPE type);

} // namespace d3d9gl
