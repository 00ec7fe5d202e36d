/*
 * Pairs Direct3D formats with their OpenGL storage, transfer layout and sampling swizzle in one
 * constant table, which FindGLFormat searches from the top. The table has static storage and is
 * never written, so returned pointers stay valid and lookups need no lock.
 */
#include "platform/d3d9/gl/GLFormats.h"

namespace d3d9gl
{
namespace
{
// Swizzle sources: a stored channel, or the constants 0 (Z) and 1 (O). {R, R, R, G} spreads the
// luminance of A8L8 over the colour and takes alpha from the second byte.
constexpr GLint R = GL_RED;
constexpr GLint G = GL_GREEN;
constexpr GLint B = GL_BLUE;
constexpr GLint A = GL_ALPHA;
constexpr GLint Z = GL_ZERO;
constexpr GLint O = GL_ONE;

struct Entry
{
    D3DFORMAT d3d;
    GLFormat gl;
};

// The _REV types put the first component in the lowest bits, so BGRA with 8_8_8_8_REV has blue in
// the low byte, as A8R8G8B8 does. DXT2 shares storage with DXT3, and DXT4 with DXT5, since each
// pair differs only in whether colours are premultiplied by alpha. The two flags at the end are
// depth and stencil; D24S8 alone sets both, and GLFramebuffers picks the attachment point by the
// second.
constexpr Entry kFormats[] = {
    {D3DFMT_A8R8G8B8, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, A}, false, false}},
    {D3DFMT_X8R8G8B8, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, O}, false, false}},
    {D3DFMT_A8B8G8R8, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, A}, false, false}},
    {D3DFMT_X8B8G8R8, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, O}, false, false}},
    {D3DFMT_R5G6B5, {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {R, G, B, O}, false, false}},
    {D3DFMT_X1R5G5B5, {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, O}, false, false}},
    {D3DFMT_A1R5G5B5, {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, A}, false, false}},
    {D3DFMT_A4R4G4B4, {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, A}, false, false}},
    {D3DFMT_A8, {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {Z, Z, Z, R}, false, false}},
    {D3DFMT_L8, {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {R, R, R, O}, false, false}},
    {D3DFMT_A8L8, {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {R, R, R, G}, false, false}},
    {D3DFMT_A2B10G10R10, {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, {R, G, B, A}, false, false}},
    {D3DFMT_G16R16, {GL_RG16, GL_RG, GL_UNSIGNED_SHORT, {R, G, O, O}, false, false}},
    {D3DFMT_A16B16G16R16, {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, {R, G, B, A}, false, false}},
    {D3DFMT_R16F, {GL_R16F, GL_RED, GL_HALF_FLOAT, {R, O, O, O}, false, false}},
    {D3DFMT_G16R16F, {GL_RG16F, GL_RG, GL_HALF_FLOAT, {R, G, O, O}, false, false}},
    {D3DFMT_A16B16G16R16F, {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, {R, G, B, A}, false, false}},
    {D3DFMT_R32F, {GL_R32F, GL_RED, GL_FLOAT, {R, O, O, O}, false, false}},
    {D3DFMT_G32R32F, {GL_RG32F, GL_RG, GL_FLOAT, {R, G, O, O}, false, false}},
    {D3DFMT_A32B32G32R32F, {GL_RGBA32F, GL_RGBA, GL_FLOAT, {R, G, B, A}, false, false}},
    {D3DFMT_DXT1, {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, {R, G, B, A}, false, false}},
    {D3DFMT_DXT2, {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {R, G, B, A}, false, false}},
    {D3DFMT_DXT3, {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {R, G, B, A}, false, false}},
    {D3DFMT_DXT4, {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {R, G, B, A}, false, false}},
    {D3DFMT_DXT5, {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {R, G, B, A}, false, false}},
    {D3DFMT_D16, {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, {R, G, B, A}, true, false}},
    {D3DFMT_D24S8, {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, {R, G, B, A}, true, true}},
    {D3DFMT_D24X8, {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, {R, G, B, A}, true, false}},
    {D3DFMT_D32, {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, {R, G, B, A}, true, false}},
};
} // namespace

const GLFormat* FindGLFormat(D3DFORMAT format)
{
    // The first matching row wins, so a second row for the same format would never be reached.
    for (const Entry& entry : kFormats)
    {
        if (entry.d3d == format)
            return &entry.gl;
    }
    return nullptr;
}

} // namespace d3d9gl
