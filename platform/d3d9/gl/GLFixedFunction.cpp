/*
 * Places and colours vertices with a small GLSL program driven by the device's matrices, viewport
 * and stage 0 settings. Use makes the variant for the wanted alpha test current, looks up its
 * uniform locations once, gathers the settings into a Values and calls Upload only when they
 * differ from what that variant last received. Each variant is an OpenGL program with uniform
 * storage of its own, so locations and last values are kept per variant in locations_.
 */
#include "platform/d3d9/gl/GLFixedFunction.h"

#include "platform/d3d9/gl/GLBackend.h"

namespace d3d9gl
{
namespace
{
// With a viewport at 0 and 800 wide, a pre-transformed x of 400 gives 0, the centre; y is flipped
// because Direct3D counts it downwards. Multiplying by w cancels the divide OpenGL does later, so
// the vertex lands on its pixel while w still gives perspective-correct interpolation. A
// reciprocal w of 0 is taken as 1 to avoid dividing by zero.
constexpr const char* kVertexSource = R"(
layout(location = D3D9_POSITION0) in vec4 inPosition;
layout(location = D3D9_COLOR0) in vec4 inDiffuse;
layout(location = D3D9_TEXCOORD0) in vec4 inTexcoord;
uniform mat4 ffWorldViewProjection;
uniform vec4 ffViewport;
uniform int ffTransformed;
out vec4 vDiffuse;
out vec2 vTexcoord;
void main()
{
    if (ffTransformed != 0)
    {
        // Screen positions with reciprocal w, as Direct3D takes pre-transformed vertices.
        float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;
        vec2 ndc = vec2((inPosition.x - ffViewport.x) / ffViewport.z * 2.0 - 1.0,
                        1.0 - (inPosition.y - ffViewport.y) / ffViewport.w * 2.0);
        gl_Position = vec4(ndc * w, inPosition.z * w, w);
    }
    else
        gl_Position = ffWorldViewProjection * vec4(inPosition.xyz, 1.0);
    vDiffuse = inDiffuse;
    vTexcoord = inTexcoord.xy;
}
)";

// The numbers are Direct3D's own: arguments 2 and 3 are texture and texture factor, operations 2
// to 7 are SELECTARG1, SELECTARG2, MODULATE, MODULATE2X, MODULATE4X and ADD. Anything else,
// D3DTOP_DISABLE (1) included, yields the diffuse colour. Colour and alpha are worked out
// separately and joined, then clamped: MODULATE2X of 0.8 and 0.8 is 1.28 and becomes 1.
constexpr const char* kFragmentSource = R"(
in vec4 vDiffuse;
in vec2 vTexcoord;
uniform sampler2D ffTexture;
uniform ivec4 ffColourStage;
uniform ivec4 ffAlphaStage;
uniform vec4 ffTextureFactor;
vec4 Argument(int argument, vec4 texel)
{
    int selected = argument & 15;
    if (selected == 2) return texel;
    if (selected == 3) return ffTextureFactor;
    return vDiffuse;
}
vec4 Operation(int operation, vec4 first, vec4 second)
{
    if (operation == 2) return first;
    if (operation == 3) return second;
    if (operation == 4) return first * second;
    if (operation == 5) return first * second * 2.0;
    if (operation == 6) return first * second * 4.0;
    if (operation == 7) return first + second;
    return vDiffuse;
}
void main()
{
    vec4 texel = ffColourStage.w != 0 ? texture(ffTexture, vTexcoord) : vec4(1.0);
    vec4 colour = Operation(ffColourStage.x, Argument(ffColourStage.y, texel), Argument(ffColourStage.z, texel));
    vec4 alpha = Operation(ffAlphaStage.x, Argument(ffAlphaStage.y, texel), Argument(ffAlphaStage.z, texel));
    d3d9_FragColor = clamp(vec4(colour.rgb, alpha.a), 0.0, 1.0);
}
)";

// Stores the product row by row. With Direct3D's row vectors it applies `a` first and then `b`.
std::array<float, 16> Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    std::array<float, 16> product{};
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[row][k] * b.m[k][column];
            product[static_cast<size_t>(row * 4 + column)] = sum;
        }
    }
    return product;
}

// Undoes that row-by-row layout so a product can be multiplied again: value 6 goes to row 1,
// column 2.
D3DMATRIX ToMatrix(const std::array<float, 16>& values)
{
    D3DMATRIX m{};
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = values[static_cast<size_t>(i)];
    return m;
}

// Without a texture, Direct3D takes the stage's other argument where an operation names the texture.
std::array<int, 4> StageWithoutTexture(DWORD operation, DWORD first, DWORD second)
{
    const bool firstIsTexture = (first & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
    const bool secondIsTexture = (second & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
    // MODULATE of texture and diffuse becomes SELECTARG2, the diffuse colour alone. With the
    // texture as both arguments nothing is left to select, so the stage is disabled and the shader
    // falls back to diffuse. A disabled stage stays disabled.
    if (firstIsTexture && secondIsTexture)
        operation = D3DTOP_DISABLE;
    else if (firstIsTexture && operation != D3DTOP_DISABLE)
        operation = D3DTOP_SELECTARG2;
    else if (secondIsTexture && operation != D3DTOP_DISABLE)
        operation = D3DTOP_SELECTARG1;
    return {static_cast<int>(operation), static_cast<int>(first), static_cast<int>(second), 0};
}

// Packs a stage as the shader reads it: operation, two arguments, and a last value that says
// whether to sample the texture.
std::array<int, 4> Stage(DWORD operation, DWORD first, DWORD second, bool hasTexture)
{
    if (!hasTexture)
        return StageWithoutTexture(operation, first, second);
    return {static_cast<int>(operation), static_cast<int>(first), static_cast<int>(second), 1};
}

// Direct3D packs colours as 0xAARRGGBB and the result is in r, g, b, a order: 0x80FF0000 gives 1,
// 0, 0 and about 0.502.
std::array<float, 4> ColourOf(DWORD colour)
{
    return {static_cast<float>((colour >> 16) & 0xFFu) / 255.0f,
            static_cast<float>((colour >> 8) & 0xFFu) / 255.0f, static_cast<float>(colour & 0xFFu) / 255.0f,
            static_cast<float>((colour >> 24) & 0xFFu) / 255.0f};
}
} // namespace

GLFixedFunction::GLFixedFunction(GLBackend& backend)
    : backend_(backend), program_(backend, kVertexSource, kFragmentSource, {})
{
}

bool GLFixedFunction::Use(const d3d9core::DeviceState& state, bool transformedVertices, bool stageTextureIs2D,
                          bool alphaTest)
{
    GLProgramVariant* variant = backend_.Variant(program_, alphaTest);
    if (!variant)
        return false;
    backend_.State().UseProgram(variant->name);
    Locations& locations = locations_[alphaTest ? 1 : 0];
    // Locations stay fixed once a program is linked, so one lookup per variant is enough.
    if (!locations.found)
    {
        const GLFunctions& gl = backend_.GL();
        const GLuint name = variant->name;
        locations.worldViewProjection = gl.GetUniformLocation(name, "ffWorldViewProjection");
        locations.viewport = gl.GetUniformLocation(name, "ffViewport");
        locations.transformed = gl.GetUniformLocation(name, "ffTransformed");
        locations.colourStage = gl.GetUniformLocation(name, "ffColourStage");
        locations.alphaStage = gl.GetUniformLocation(name, "ffAlphaStage");
        locations.textureFactor = gl.GetUniformLocation(name, "ffTextureFactor");
        locations.found = true;
    }
    Values values;
    values.worldViewProjection = Multiply(ToMatrix(Multiply(state.world, state.view)), state.projection);
    const D3DVIEWPORT9& vp = state.viewport;
    // The shader divides by width and height, so a zero becomes 1.
    values.viewport = {static_cast<float>(vp.X), static_cast<float>(vp.Y),
                       static_cast<float>(vp.Width ? vp.Width : 1),
                       static_cast<float>(vp.Height ? vp.Height : 1)};
    values.transformed = transformedVertices ? 1 : 0;
    const auto& stage = state.stageStates[0];
    values.colourStage =
        Stage(stage[D3DTSS_COLOROP], stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2], stageTextureIs2D);
    values.alphaStage =
        Stage(stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2], stageTextureIs2D);
    // The shader reads the texture flag from ffColourStage.w alone, so the alpha copy is held at
    // 0.
    values.alphaStage[3] = 0;
    values.textureFactor = ColourOf(state.renderStates[D3DRS_TEXTUREFACTOR]);
    // `uploaded` covers a variant's first draw, when `current` does not yet describe what the
    // program holds.
    if (!locations.uploaded || !(values == locations.current))
        Upload(locations, values);
    // Runs on each successful call, since these uniforms are not part of the Values compared
    // above.
    backend_.UploadConventions(*variant, state);
    return true;
}

// The variant these locations belong to must be in use, because the glUniform calls write to the
// current program.
void GLFixedFunction::Upload(Locations& locations, const Values& values)
{
    const GLFunctions& gl = backend_.GL();
    // The product is row-major but goes up without transposing, so OpenGL reads its rows as
    // columns. That transpose is what matrix-times-column-vector needs: the translation in
    // elements 12 to 14 lands in the last column.
    gl.UniformMatrix4fv(locations.worldViewProjection, 1, GL_FALSE, values.worldViewProjection.data());
    gl.Uniform4fv(locations.viewport, 1, values.viewport.data());
    gl.Uniform1i(locations.transformed, values.transformed);
    gl.Uniform4iv(locations.colourStage, 1, values.colourStage.data());
    gl.Uniform4iv(locations.alphaStage, 1, values.alphaStage.data());
    gl.Uniform4fv(locations.textureFactor, 1, values.textureFactor.data());
    locations.current = values;
    locations.uploaded = true;
}

} // namespace d3d9gl
