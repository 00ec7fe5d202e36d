#include "platform/d3d9/gl/GLShaderText.h"

namespace d3d9gl
{
namespace
{
constexpr const char* kVertexPrologue = R"(#version 330 core
#define D3D9_POSITION0 0
#define D3D9_POSITIONT0 0
#define D3D9_BLENDWEIGHT0 1
#define D3D9_BLENDINDICES0 2
#define D3D9_NORMAL0 3
#define D3D9_COLOR0 4
#define D3D9_COLOR1 5
#define D3D9_TANGENT0 6
#define D3D9_BINORMAL0 7
#define D3D9_TEXCOORD0 8
#define D3D9_TEXCOORD1 9
#define D3D9_TEXCOORD2 10
#define D3D9_TEXCOORD3 11
#define D3D9_TEXCOORD4 12
#define D3D9_TEXCOORD5 13
#define D3D9_TEXCOORD6 14
#define D3D9_TEXCOORD7 15
uniform vec4 d3d9_PositionFixup;
#define main d3d9_UserMain
#line 1
)";

// x, y: the half-pixel shift (1 / width, -1 / height of the viewport); z: -1 to flip y where clip
// control is missing; w: 2 to map z from 0..w to -w..w there, else 1.
constexpr const char* kVertexEpilogue = R"(
#undef main
void main()
{
    d3d9_UserMain();
    vec4 p = gl_Position;
    p.xy += d3d9_PositionFixup.xy * p.w;
    p.y *= d3d9_PositionFixup.z;
    p.z = p.z * d3d9_PositionFixup.w - p.w * (d3d9_PositionFixup.w - 1.0);
    gl_Position = p;
}
)";

constexpr const char* kFragmentPrologue = R"(#version 330 core
layout(location = 0) out vec4 d3d9_FragColor;
uniform vec2 d3d9_AlphaTest;
#define D3D9_VPOS (gl_FragCoord.xy - vec2(0.5))
#define main d3d9_UserMain
#line 1
)";

// d3d9_AlphaTest: x the comparison (D3DCMP_*), y the reference value 0..255.
constexpr const char* kFragmentEpilogue = R"(
#undef main
bool d3d9_AlphaPasses(float alpha)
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
        if (first < end && text.compare(first, 8, "#version") == 0)
            text.replace(start, end - start, std::string(end - start, ' '));
        start = end + 1;
    }
    return text;
}
} // namespace

std::string WrapVertexSource(const std::string& source)
{
    return kVertexPrologue + WithoutVersion(source) + kVertexEpilogue;
}

std::string WrapFragmentSource(const std::string& source, bool alphaTest)
{
    return kFragmentPrologue + WithoutVersion(source) +
           (alphaTest ? kFragmentEpilogue : kFragmentEpilogueWithoutTest);
}

} // namespace d3d9gl
