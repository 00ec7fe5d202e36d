/*
 * Effect tests get their sources, effects, draws and textures from these helpers. CreateEffect
 * turns source text into an effect and keeps the result code and messages beside it, so success
 * and failure can both be tested. DrawFullTarget then runs the passes of the current technique and
 * covers the target in each one through DrawPixelRect. DrawPixelRect sends QuadVertex data but
 * sets no vertex declaration, so the one from QuadDeclaration has to be set on the device before
 * drawing.
 */
#include "platform/d3dx9/tests/Effect/EffectTestSupport.h"

#include "SourceDir.h"
#include <cstring>
#include <fstream>
#include <sstream>

namespace fxtest
{

// The GLSL uniforms carry the same names as the effect parameters, and no shader block reads
// Unused. Both pixel shaders list Common first because they call its Shade function. Mode indexes
// Table, so it has to stay within 0 to 2.
const char* const kTintEffect = R"(// Tint.fx
float Scale = 1;
float2 Offset = {0, 0};
float3 Unused = {1, 2, 3};
float4 Tint = {1, 1, 1, 1};
float4x4 Transform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
int Mode = 0;
bool Invert = false;
float4 Table[3];
texture Image;

sampler ImageSampler = sampler_state
{
    Texture = <Image>;
    MinFilter = Point;
    MagFilter = Point;
    AddressU = Clamp;
    AddressV = Wrap;
};

technique Flat
{
    pass P0
    {
        VertexShader = Transformed;
        PixelShader = Common, FlatPixel;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        CullMode = None;
    }
}

technique Textured
{
    pass P0
    {
        VertexShader = Transformed;
        PixelShader = Common, TexturedPixel;
        ColorWriteEnable = Red | Green | Blue;
    }
    pass P1
    {
        VertexShader = Transformed;
        PixelShader = Common, FlatPixel;
        AlphaTestEnable = true;
        AlphaFunc = Greater;
        AlphaRef = 0x80;
    }
}

vertexshader Transformed
%{
layout(location = D3D9_POSITION0) in vec4 position;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform mat4 Transform;
uniform vec2 Offset;
out vec2 uv;
void main()
{
    gl_Position = Transform * vec4(position.xy + Offset, position.z, position.w);
    uv = texcoord;
}
%}

glsl Common
%{
uniform vec4 Tint;
uniform float Scale;
uniform int Mode;
uniform bool Invert;
uniform vec4 Table[3];
in vec2 uv;
vec4 Shade(vec4 c)
{
    c = c * Tint * Scale + Table[Mode];
    return Invert ? vec4(1.0 - c.rgb, c.a) : c;
}
%}

pixelshader FlatPixel
%{
void main() { d3d9_FragColor = Shade(vec4(1.0)); }
%}

pixelshader TexturedPixel
%{
uniform sampler2D ImageSampler;
void main() { d3d9_FragColor = Shade(texture(ImageSampler, uv)); }
%}
)";

std::string AblurPath()
{
    return std::string(RE_SOURCE_DIR) + "/content/Data/Shaders/ablur.fx";
}

// Binary mode keeps the line endings as they are on disk. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string BufferText(ID3DXBuffer* buffer)
{
    if (!buffer || buffer->GetBufferSize() == 0)
        return {};
    const char* text = static_cast<const char*>(buffer->GetBufferPointer());
    // The length stops at the first zero byte, so a terminator counted in the buffer size stays
    // out of the string, and text without a terminator is still bounded by that size.
    return std::string(text, strnlen(text, buffer->GetBufferSize()));
}

Created CreateEffect(IDirect3DDevice9* device, const std::string& text, const D3DXMACRO* defines)
{
    Created created;
    Ref<ID3DXBuffer> errors;
    // The source goes in as pointer and length. Nothing is asserted here, so a test can expect a
    // failed result and look at the messages.
    created.result = D3DXCreateEffect(device, text.data(), static_cast<UINT>(text.size()), defines, nullptr,
                                      0, nullptr, created.effect.Out(), errors.Out());
    created.messages = BufferText(errors.Get());
    return created;
}

d3d9test::DeviceSetup DeviceOf(D3D9Backend backend)
{
    d3d9test::DeviceSetup setup;
    setup.backend = backend;
    return setup;
}

Ref<IDirect3DVertexDeclaration9> QuadDeclaration(IDirect3DDevice9* device)
{
    // The second offset is 16 because the position takes four floats of 4 bytes. Offsets and types
    // must match QuadVertex, whose size is the stride in DrawPixelRect.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END()};
    Ref<IDirect3DVertexDeclaration9> declaration;
    EXPECT_EQ(D3D_OK, device->CreateVertexDeclaration(elements, declaration.Out()));
    return declaration;
}

HRESULT DrawPixelRect(IDirect3DDevice9* device, float left, float top, float right, float bottom,
                      UINT targetWidth, UINT targetHeight)
{
    const float w = static_cast<float>(targetWidth);
    const float h = static_cast<float>(targetHeight);
    // Both mappings shift by half a pixel, left and up, since Direct3D 9 puts pixel centres at
    // whole coordinates. For a width of 64, pixel 0 maps to -1.015625 and pixel 64 to 0.984375.
    const auto x = [&](float px) { return 2.0f * px / w - 1.0f - 1.0f / w; };
    const auto y = [&](float py) { return 1.0f - 2.0f * py / h + 1.0f / h; };
    // The corners run in strip order, top pair then bottom pair, so two triangles fill the
    // rectangle. A z of 1 puts it on the far plane.
    const QuadVertex quad[4] = {{x(left), y(top), 1.0f, 1.0f, 0.0f, 0.0f},
                                {x(right), y(top), 1.0f, 1.0f, 1.0f, 0.0f},
                                {x(left), y(bottom), 1.0f, 1.0f, 0.0f, 1.0f},
                                {x(right), y(bottom), 1.0f, 1.0f, 1.0f, 1.0f}};
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
}

HRESULT DrawFullTarget(ID3DXEffect* effect, IDirect3DDevice9* device, UINT width, UINT height, DWORD flags)
{
    UINT passes = 0;
    HRESULT hr = effect->Begin(&passes, flags);
    for (UINT pass = 0; SUCCEEDED(hr) && pass < passes; ++pass)
    {
        hr = effect->BeginPass(pass);
        if (SUCCEEDED(hr))
            hr = DrawPixelRect(device, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                               width, height);
        if (SUCCEEDED(hr))
            hr = effect->EndPass();
    }
    // End is called after a failed pass too, and the earlier failure takes precedence over its
    // result.
    const HRESULT ended = effect->End();
    return FAILED(hr) ? hr : ended;
}

Ref<IDirect3DTexture9> MakeTexture(IDirect3DDevice9* device, UINT width, UINT height,
                                   const std::vector<D3DCOLOR>& pixels)
{
    Ref<IDirect3DTexture9> texture;
    EXPECT_EQ(D3D_OK, device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                            texture.Out(), nullptr));
    if (!texture)
        return texture;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    // Rows are copied one by one because the pitch may be larger than width * 4. The pixels vector
    // must hold at least width * height entries.
    for (UINT row = 0; row < height; ++row)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + row * static_cast<UINT>(locked.Pitch),
                    &pixels[static_cast<size_t>(row) * width], width * 4);
    EXPECT_EQ(D3D_OK, texture->UnlockRect(0));
    return texture;
}

} // namespace fxtest
