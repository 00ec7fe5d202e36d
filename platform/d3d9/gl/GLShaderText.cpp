/*
 * Makes complete GLSL stages by placing text before and after a program's own. A macro renames the
 * program's main to d3d9_UserMain; a new main after it calls that one and then corrects the
 * position or tests the alpha. The order of the pieces matters, as the version line must come
 * first and the rename must end before the new main. One table of usage names serves both the
 * defines in the vertex prologue and the lookup by name.
 */
#include "platform/d3d9/gl/GLShaderText.h"

#include "platform/d3d9/D3D9GLExtras.h"

namespace d3d9gl
{
namespace
{
// The attribute locations of the declaration usages, as the programs name them.
struct AttributeName
{
    const char* name;
    int location;
};
// D3D9_POSITION0 and D3D9_POSITIONT0 share a location, so names are unique here but locations are
// not.
constexpr AttributeName kAttributeNames[] = {
    {"D3D9_POSITION0", D3D9_ATTRIBUTE_POSITION0},
    {"D3D9_POSITIONT0", D3D9_ATTRIBUTE_POSITION0},
    {"D3D9_BLENDWEIGHT0", D3D9_ATTRIBUTE_BLENDWEIGHT0},
    {"D3D9_BLENDINDICES0", D3D9_ATTRIBUTE_BLENDINDICES0},
    {"D3D9_NORMAL0", D3D9_ATTRIBUTE_NORMAL0},
    {"D3D9_COLOR0", D3D9_ATTRIBUTE_COLOR0},
    {"D3D9_COLOR1", D3D9_ATTRIBUTE_COLOR1},
    {"D3D9_TANGENT0", D3D9_ATTRIBUTE_TANGENT0},
    {"D3D9_BINORMAL0", D3D9_ATTRIBUTE_BINORMAL0},
    {"D3D9_TEXCOORD0", D3D9_ATTRIBUTE_TEXCOORD0},
    {"D3D9_TEXCOORD1", D3D9_ATTRIBUTE_TEXCOORD0 + 1},
    {"D3D9_TEXCOORD2", D3D9_ATTRIBUTE_TEXCOORD0 + 2},
    {"D3D9_TEXCOORD3", D3D9_ATTRIBUTE_TEXCOORD0 + 3},
    {"D3D9_TEXCOORD4", D3D9_ATTRIBUTE_TEXCOORD0 + 4},
    {"D3D9_TEXCOORD5", D3D9_ATTRIBUTE_TEXCOORD0 + 5},
    {"D3D9_TEXCOORD6", D3D9_ATTRIBUTE_TEXCOORD0 + 6},
    {"D3D9_TEXCOORD7", D3D9_ATTRIBUTE_TEXCOORD0 + 7},
};

// The defines let a program write a usage name as its layout location. d3d9_ViewScale starts at 1,
// so the picture keeps its size until a scale is sent.
std::string VertexPrologue()
{
    std::string text = "#version 330 core\n";
    for (const AttributeName& attribute : kAttributeNames)
        text += "#define " + std::string(attribute.name) + " " + std::to_string(attribute.location) + "\n";
    return text + "uniform vec4 d3d9_PositionFixup;\nuniform vec2 d3d9_ViewScale = vec2(1.0);\n";
}

// The #line makes the driver's messages count from the program's own first line, not from the
// prologue's.
constexpr const char* kUserMainStart = R"(#define main d3d9_UserMain
#line 1
)";

// x, y: the half-pixel shift (1 / width, -1 / height of the viewport); z: -1 to flip y where clip
// control is missing; w: 2 to map z from 0..w to -w..w there, else 1. d3d9_ViewScale shrinks the
// picture into the middle of a viewport widened around the draw's own.
constexpr const char* kVertexEpilogueStart = R"(void main()
{
)";

// The shift is multiplied by w because the division by w comes later and would otherwise shrink
// it. It precedes the flip since it is given for unflipped y. With a z factor of 2, z = 1 and w =
// 4 become 2 * 1 - 4 = -2, so depth 0.25 turns into -0.5; with a factor of 1, z is unchanged.
constexpr const char* kVertexEpilogueEnd = R"(    d3d9_UserMain();
    vec4 p = gl_Position;
    p.xy += d3d9_PositionFixup.xy * p.w;
    p.y *= d3d9_PositionFixup.z;
    p.xy *= d3d9_ViewScale;
    p.z = p.z * d3d9_PositionFixup.w - p.w * (d3d9_PositionFixup.w - 1.0);
    gl_Position = p;
}
)";

// In a window of 480 rows the bottom row has y 0.5 and becomes 479.5, counted from the top. For an
// image, abs(0 - 0.5) gives 0.5 back. D3D9_VPOS takes off the half to give whole pixel numbers.
constexpr const char* kFragmentPrologue = R"(#version 330 core
layout(location = 0) out vec4 d3d9_FragColor;
uniform vec2 d3d9_AlphaTest;
uniform vec4 d3d9_Viewport;
// The target's height when it is the window, whose rows run bottom first; 0 for an image.
uniform float d3d9_WindowRows;
#define D3D9_FRAGCOORD vec2(gl_FragCoord.x, abs(d3d9_WindowRows - gl_FragCoord.y))
#define D3D9_VPOS (D3D9_FRAGCOORD - vec2(0.5))
#define D3D9_VIEWPORT_UV ((D3D9_FRAGCOORD - d3d9_Viewport.xy) / d3d9_Viewport.zw)
// Where the fragment lies in its point sprite, from (0, 0) at its top-left corner on screen.
#define D3D9_SPRITECOORD gl_PointCoord
)";

// d3d9_AlphaTest: x the comparison (D3DCMP_*), y the reference value 0..255.
constexpr const char* kAlphaTest = R"(bool d3d9_AlphaPasses(float alpha)
{
    float value = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    int comparison = int(d3d9_AlphaTest.x);
    float reference = d3d9_AlphaTest.y;
    if (comparison == 1) return false;
    if (comparison == 2) return value < reference;
    if (comparison == 3) return value == reference;
    if (comparison == 4) return value <= reference;
    if (comparison == 5) return value > reference;
    if (comparison == 6) return value != reference;
    if (comparison == 7) return value >= reference;
    return true;
}
#define D3D9_ALPHA_TEST_REJECTS(alpha) (!d3d9_AlphaPasses(alpha))
)";

// Defined in this case too, so a program that uses the macro compiles in both variants.
constexpr const char* kNoAlphaTest = R"(#define D3D9_ALPHA_TEST_REJECTS(alpha) false
)";

// Without the #undef this main would be renamed as well and clash with the program's own.
constexpr const char* kFragmentEpilogue = R"(
#undef main
void main()
{
    d3d9_UserMain();
    if (!d3d9_AlphaPasses(d3d9_FragColor.a))
        discard;
}
)";

constexpr const char* kFragmentEpilogueWithoutTest = R"(
#undef main
void main()
{
    d3d9_UserMain();
}
)";

// A "#version" line of the caller's would come after ours; it is blanked, keeping the line count.
std::string WithoutVersion(const std::string& source)
{
    std::string text = source;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const size_t first = text.find_first_not_of(" \t", start);
        // On a blank line the search stops at the line break, so first equals end and nothing is
        // compared. Spaces of equal length replace the directive, which keeps end valid for the
        // next step.
        if (first < end && text.compare(first, 8, "#version") == 0)
            text.replace(start, end - start, std::string(end - start, ' '));
        start = end + 1;
    }
    return text;
}
} // namespace

// The header stands before the #line and so does not shift the program's line numbers. The fetch
// text follows the #undef and precedes the main that calls it. The line break before the #undef is
// needed when the source does not end in one.
std::string WrapVertexSource(const std::string& source, const std::string& header, const std::string& fetch)
{
    return VertexPrologue() + header + kUserMainStart + WithoutVersion(source) + "\n#undef main\n" + fetch +
           kVertexEpilogueStart + (fetch.empty() ? "" : "    d3d9_FetchInputs();\n") + kVertexEpilogueEnd;
}

int AttributeLocationOfName(const std::string& name)
{
    for (const AttributeName& attribute : kAttributeNames)
    {
        if (name == attribute.name)
            return attribute.location;
    }
    // At most two digits are accepted, so stoi cannot overflow: "15" gives 15, while "100" gives
    // -1.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 3)
        return std::stoi(name);
    return -1;
}

// Both choices must follow the same flag, because the testing epilogue calls d3d9_AlphaPasses,
// which only kAlphaTest defines.
std::string WrapFragmentSource(const std::string& source, bool alphaTest)
{
    return std::string(kFragmentPrologue) + (alphaTest ? kAlphaTest : kNoAlphaTest) + kUserMainStart +
           WithoutVersion(source) + (alphaTest ? kFragmentEpilogue : kFragmentEpilogueWithoutTest);
}

} // namespace d3d9gl
