#pragma once

// What our Direct3D 9 offers beyond the API: programs written in GLSL in place of compiled shaders,
// the vertex attribute locations that bind declarations to them, and the hook that turns a window
// handle into the SDL window the OpenGL backend draws into.
//
// Writing a program's GLSL:
// - Leave out "#version": the device puts "#version 330 core" and a short prologue before the text.
// - Vertex inputs take the locations below, e.g. "layout(location = D3D9_TEXCOORD1) in vec4 a;"
//   (the prologue defines these names as macros).
// - gl_Position is written as Direct3D computes it: y upwards, z from 0 (near) to w (far), pixel
//   centres on integer coordinates. The device converts it for OpenGL after main returns.
// - The fragment stage writes "d3d9_FragColor" (declared by the prologue); the alpha test of the
//   render states is applied to it. "D3D9_VPOS" is the pixel position as Direct3D counts it (read
//   it, not gl_FragCoord, whose rows run the other way when the target is the window);
//   "D3D9_VIEWPORT_UV" is where the fragment lies within the viewport, from (0, 0) at its top-left
//   corner to (1, 1) at its bottom-right: the place to read a target that holds the same picture at
//   another size or without the viewport's bars.
//   "D3D9_ALPHA_TEST_REJECTS(a)" is true when the draw's alpha test would throw away a fragment of
//   alpha a (never without one): a fragment that knows its alpha early can leave before the rest of
//   its work with "discard", which is what the test would do after it.
// - Matrices: pass a D3DMATRIX unchanged as a mat4 and write "M * v" for Direct3D's mul(v, M).
// - A sampler uniform holds the sampler (stage) number whose texture and sampler states it reads.

#include "platform/d3d9/D3D9Interfaces.h"

#include <string>

// Attribute locations of the declaration usages; other usages cannot be declared.
inline constexpr int D3D9_ATTRIBUTE_POSITION0 = 0; // also POSITIONT 0
inline constexpr int D3D9_ATTRIBUTE_BLENDWEIGHT0 = 1;
inline constexpr int D3D9_ATTRIBUTE_BLENDINDICES0 = 2;
inline constexpr int D3D9_ATTRIBUTE_NORMAL0 = 3;
inline constexpr int D3D9_ATTRIBUTE_COLOR0 = 4;
inline constexpr int D3D9_ATTRIBUTE_COLOR1 = 5;
inline constexpr int D3D9_ATTRIBUTE_TANGENT0 = 6;
inline constexpr int D3D9_ATTRIBUTE_BINORMAL0 = 7;
inline constexpr int D3D9_ATTRIBUTE_TEXCOORD0 = 8; // TEXCOORD n is at 8 + n, n up to 7
inline constexpr int D3D9_ATTRIBUTE_COUNT = 16;

// The location of a usage and usage index, or -1 when it has none.
int D3D9AttributeLocation(BYTE usage, BYTE usageIndex);

enum class D3D9UniformType
{
    Float,
    Float2,
    Float3,
    Float4,
    Int,
    Int2,
    Int3,
    Int4,
    Bool,
    Float2x2,
    Float3x3,
    Float4x4,
    Sampler
};

struct D3D9UniformDesc
{
    const char* Name;
    D3D9UniformType Type;
    UINT Elements;     // 1 for a plain uniform, the length of an array
    UINT ElementBytes; // floats are 4 bytes, int, bool and sampler values are INT
};

// A linked program with the uniforms its source declares. Values are kept by the program and reach
// the GPU when it draws, so they may be set at any time.
struct ID3D9ShaderProgram : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual UINT GetUniformCount() = 0;
    // The index of a uniform by name, or -1.
    virtual INT GetUniformIndex(const char* name) = 0;
    virtual HRESULT GetUniformDesc(UINT index, D3D9UniformDesc* pDesc) = 0;
    // Writes or reads elementCount elements from firstElement on; D3DERR_INVALIDCALL past the end.
    virtual HRESULT SetUniform(UINT index, UINT firstElement, UINT elementCount, const void* pData) = 0;
    virtual HRESULT GetUniform(UINT index, UINT firstElement, UINT elementCount, void* pData) = 0;
};

typedef ID3D9ShaderProgram* LPD3D9SHADERPROGRAM;

// Compiles and links a program. On failure the compiler's messages go to infoLog when it is given.
// The null device checks nothing but the presence of both stages and reads the uniforms from them.
HRESULT D3D9CreateShaderProgram(IDirect3DDevice9* device, const char* vertexSource,
                                const char* fragmentSource, ID3D9ShaderProgram** ppProgram,
                                std::string* infoLog = nullptr);

// The program later draws use; null returns to the device's built-in fixed-function program
// (transforms, diffuse colour and stage 0's texture).
HRESULT D3D9SetShaderProgram(IDirect3DDevice9* device, ID3D9ShaderProgram* program);
HRESULT D3D9GetShaderProgram(IDirect3DDevice9* device, ID3D9ShaderProgram** ppProgram);

// Turns the HWND given to CreateDevice into the SDL_Window (returned as void*) to draw into; that
// window must have been created with SDL_WINDOW_OPENGL. Without a resolver, or when it returns null,
// the device opens a window of its own of the back-buffer size.
using D3D9WindowResolver = void* (*)(HWND window);
void D3D9SetWindowResolver(D3D9WindowResolver resolver);
