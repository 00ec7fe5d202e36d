#pragma once

// The OpenGL objects behind the device's storages, buffers, queries, programs and declarations.
// Each gives its name back to the backend when it goes, which deletes it at once on the device's
// thread or later from another.

#include "platform/d3d9/core/Backend.h"
#include "platform/d3d9/gl/GLFormats.h"
#include "platform/d3d9/gl/GLFunctions.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace d3d9gl
{

class GLBackend;

enum class GLObjectKind
{
    Texture,
    Renderbuffer,
    Buffer,
    Program,
    VertexArray,
    Sync
};

class GLStorage final : public d3d9core::Storage
{
public:
    GLStorage(const d3d9core::StorageDesc& desc, GLBackend& owner, const GLFormat& format);
    ~GLStorage() override;

    GLBackend& backend;
    const GLFormat& glFormat;
    GLenum target = GL_TEXTURE_2D; // GL_RENDERBUFFER for depth-stencil surfaces
    GLuint name = 0;
    // A DXT image held decoded (glFormat is then A8R8G8B8's): the blocks of each level as written, for
    // reading back (empty until the level is first written, when it reads as zeros).
    bool decodedBlocks = false;
    std::vector<std::vector<BYTE>> blockLevels;
    // What a depth-stencil surface's stencil holds: while every texel is either `stencilValue` or was
    // never given one by the caller, a depth clear may take the stencil along at that value (software
    // rasterisers clear a packed depth-stencil buffer in one fill, but only its depth in a slower
    // masked pass).
    enum class StencilContent
    {
        Undefined,
        Uniform,
        Written
    };
    StencilContent stencilContent = StencilContent::Undefined;
    DWORD stencilValue = 0;
    // The device's back buffer (known from its first present) may keep its picture in the window's
    // own back buffer instead of the image, so that presenting it is only the swap: `inWindow` says
    // where the picture is (`imageHoldsPicture` while the image still holds it too, as after a present
    // from the image).
    bool presented = false;
    bool inWindow = false;
    bool imageHoldsPicture = false;
};

class GLBuffer final : public d3d9core::BackendObject
{
public:
    GLBuffer(GLBackend& owner, GLuint bufferName, UINT bytes);
    ~GLBuffer() override;

    GLBackend& backend;
    GLuint name;
    UINT size;
    // Tells buffers apart in the vertex array caches even when OpenGL reuses a deleted name.
    std::uint64_t serial;
    // The buffer seen as a buffer texture of unsigned integers of this format (made at the first
    // instanced draw that reads it so), or 0.
    GLuint wordTexture = 0;
    GLenum wordFormat = 0;
};

class GLQuery final : public d3d9core::BackendObject
{
public:
    explicit GLQuery(GLBackend& owner) : backend(owner) {}
    ~GLQuery() override;

    GLBackend& backend;
    GLsync sync = nullptr;
};

// One linked OpenGL program of a GLSL program: with the alpha test in its epilogue or without it
// (a discard that is never taken still costs a software rasteriser its fast paths).
struct GLProgramVariant
{
    GLuint name = 0;
    bool failed = false;
    std::vector<GLint> uniformLocations; // one per uniform of the program, -1 when optimised away
    GLint fixupLocation = -1;
    GLint alphaTestLocation = -1;
    GLint viewportLocation = -1;
    GLint windowRowsLocation = -1;
    GLint viewScaleLocation = -1;
    std::array<float, 4> fixup{0, 0, 0, 0};
    std::array<float, 4> viewport{0, 0, 0, 0};
    float windowRows = 0.0f;
    std::array<float, 2> viewScale{1, 1};
    std::array<float, 2> alphaTest{-1, -1};
    std::vector<std::uint32_t> uploadedVersions;
    std::uint64_t uploadedSum = 0;
    // Variants that fetch their own inputs (see GLInstanceExpansion.h): where the draw is placed.
    GLint streamPlacesLocation = -1;
    GLint expandedDrawLocation = -1;
};

// A variant of a program for one vertex layout whose inputs the vertex stage fetches itself.
struct GLExpandedVariant
{
    std::string layout;
    bool alphaTest = false;
    GLProgramVariant variant;
};

class GLProgram final : public d3d9core::BackendObject
{
public:
    GLProgram(GLBackend& owner, std::string vertex, std::string fragment, std::vector<std::string> uniforms);
    ~GLProgram() override;

    GLBackend& backend;
    std::string vertexSource;
    std::string fragmentSource;
    std::vector<std::string> uniformNames;
    // Whether its vertex stage gives points their size.
    bool writesPointSize;
    std::array<GLProgramVariant, 2> variants; // [1] applies the alpha test
    std::vector<GLExpandedVariant> expanded;
};

// Attribute pointers as last set in a vertex array object.
struct AttributeBinding
{
    std::uint64_t buffer = 0; // serial, 0 for none
    uintptr_t offset = 0;
    GLsizei stride = -1;
    GLuint divisor = 0;
};

class GLVertexArray final : public d3d9core::BackendObject
{
public:
    GLVertexArray(GLBackend& owner, GLuint arrayName) : backend(owner), name(arrayName) {}
    ~GLVertexArray() override;

    GLBackend& backend;
    GLuint name;
    std::array<AttributeBinding, 16> attributes{};
    std::uint64_t elementBuffer = 0; // serial
    // Whether the driver already lays its attributes out as it does for arrays that change between draws.
    bool settled = false;
};

// A serial no other buffer has had.
std::uint64_t NextBufferSerial();

} // namespace d3d9gl
