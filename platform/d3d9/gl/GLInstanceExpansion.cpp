/*
 * Turns an instanced indexed draw into a plain one whose vertex shader finds and decodes its own
 * inputs. CanExpandInstances decides first, and the other functions lean on its checks.
 * ExpandVertexSource builds GLSL for one vertex layout, with element offsets and types written
 * into the text, while PlaceExpandedDraw supplies what may change from draw to draw without a new
 * program: stream offsets, strides, steps and the index range. The component order the GLSL reads
 * must match the order PlaceExpandedDraw fills in.
 */
#include "platform/d3d9/gl/GLInstanceExpansion.h"

#include "platform/d3d9/core/BufferImpl.h"
#include "platform/d3d9/core/DeviceState.h"
#include "platform/d3d9/core/DrawCall.h"
#include "platform/d3d9/gl/GLShaderText.h"

#include <algorithm>
#include <regex>

namespace d3d9gl
{
namespace
{
// Strips the two flag bits from a stream frequency, so INSTANCEDATA | 3 leaves 3.
constexpr UINT kFrequencyValueMask = ~(D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);

// The words an attribute type takes and the GLSL that makes its vec4 from them (`w`, a uvec4).
struct WordDecoder
{
    D3DDECLTYPE type;
    int words;
    const char* glsl;
};

// Components an element lacks become 0, 0, 1, as with a vertex array. Signed shorts are widened by
// shifting up and back: the word 0xFFFE0003 gives x = 3 and y = -2. A type not listed here keeps
// its draw from being expanded.
constexpr WordDecoder kDecoders[] = {
    {D3DDECLTYPE_FLOAT1, 1, "vec4(uintBitsToFloat(w.x), 0.0, 0.0, 1.0)"},
    {D3DDECLTYPE_FLOAT2, 2, "vec4(uintBitsToFloat(w.xy), 0.0, 1.0)"},
    {D3DDECLTYPE_FLOAT3, 3, "vec4(uintBitsToFloat(w.xyz), 1.0)"},
    {D3DDECLTYPE_FLOAT4, 4, "uintBitsToFloat(w)"},
    // Stored as 0xAARRGGBB.
    {D3DDECLTYPE_D3DCOLOR, 1, "vec4((w.x >> 16) & 255u, (w.x >> 8) & 255u, w.x & 255u, w.x >> 24) / 255.0"},
    {D3DDECLTYPE_UBYTE4, 1, "vec4(w.x & 255u, (w.x >> 8) & 255u, (w.x >> 16) & 255u, w.x >> 24)"},
    {D3DDECLTYPE_UBYTE4N, 1, "vec4(w.x & 255u, (w.x >> 8) & 255u, (w.x >> 16) & 255u, w.x >> 24) / 255.0"},
    {D3DDECLTYPE_SHORT2, 1, "vec4(float(int(w.x << 16) >> 16), float(int(w.x) >> 16), 0.0, 1.0)"},
    {D3DDECLTYPE_SHORT4, 2,
     "vec4(float(int(w.x << 16) >> 16), float(int(w.x) >> 16), float(int(w.y << 16) >> 16), "
     "float(int(w.y) >> 16))"},
    {D3DDECLTYPE_USHORT2N, 1, "vec4(w.x & 65535u, w.x >> 16, 0.0, 65535.0) / 65535.0"},
    {D3DDECLTYPE_USHORT4N, 2, "vec4(w.x & 65535u, w.x >> 16, w.y & 65535u, w.y >> 16) / 65535.0"},
};

const WordDecoder* DecoderOf(D3DDECLTYPE type)
{
    for (const WordDecoder& decoder : kDecoders)
    {
        if (decoder.type == type)
            return &decoder;
    }
    return nullptr;
}

// Strips and fans would run on from one instance into the next, since the single draw has no break
// between them.
bool IsList(D3DPRIMITIVETYPE type)
{
    return type == D3DPT_TRIANGLELIST || type == D3DPT_LINELIST || type == D3DPT_POINTLIST;
}

UINT BufferWords(const d3d9core::BufferData& data)
{
    return data.Length() / 4;
}

// The array sizes here must agree with kExpandedStreams. d3d9_Row picks the element: with a step
// of 2, instance 5 reads row 2, and a negative step stays on row 0.
const char* const kHeader = R"(uniform usamplerBuffer d3d9_Streams[4];
uniform usamplerBuffer d3d9_Indices;
uniform ivec4 d3d9_StreamPlaces[4];
uniform ivec4 d3d9_ExpandedDraw;
int d3d9_Instance;
int d3d9_Vertex;
int d3d9_Row(ivec4 place)
{
    return place.z == 0 ? d3d9_Vertex : (place.z > 0 ? d3d9_Instance / place.z : 0);
}
)";
} // namespace

bool CanExpandInstances(const d3d9core::DrawCall& call, const d3d9core::DeviceState& state,
                        unsigned largestWords)
{
    if (!call.instanced || call.instanceCount > kMostExpandedInstances || !call.indexed || call.userIndices ||
        call.userVertices || !IsList(call.type) || !state.program || !state.declaration || !state.indices)
        return false;
    if (BufferWords(state.indices->Data()) > largestWords)
        return false;
    for (const d3d9core::DeclAttribute& attribute : state.declaration->Attributes())
    {
        // The shader fetches whole 32-bit words, so an element that starts between two words
        // cannot be read with one fetch per word.
        if (attribute.stream >= kExpandedStreams || attribute.offset % 4 != 0 || !DecoderOf(attribute.type))
            return false;
        const d3d9core::StreamSource& stream = state.streams[attribute.stream];
        if (!stream.buffer || stream.offset % 4 != 0 || stream.stride % 4 != 0 ||
            BufferWords(stream.buffer->Data()) > largestWords)
            return false;
    }
    return true;
}

// Strides and stream offsets are left out because they reach the shader as uniforms. The
// separators keep stream 1, offset 12 apart from stream 11, offset 2, and the order of the
// attributes counts.
std::string ExpandedLayoutKey(const std::vector<d3d9core::DeclAttribute>& attributes)
{
    std::string key;
    for (const d3d9core::DeclAttribute& a : attributes)
        key += std::to_string(a.stream) + ":" + std::to_string(a.offset) + ":" + std::to_string(a.type) +
               ":" + std::to_string(a.location) + ";";
    return key;
}

ExpandedVertexText ExpandVertexSource(const std::string& userSource,
                                      const std::vector<d3d9core::DeclAttribute>& attributes)
{
    // "layout(location = X) in TYPE NAME;" becomes "TYPE NAME;"; the fetch fills NAME from the
    // declaration's element at that location (or with (0, 0, 0, 1) converted, as OpenGL would when no
    // array feeds it). The declarations stay on their lines, so messages keep the file's line numbers.
    static const std::regex input(R"(layout\s*\(\s*location\s*=\s*(\w+)\s*\)\s*in\s+(\w+)\s+(\w+)\s*;)");
    ExpandedVertexText text;
    text.header = kHeader;
    // With 6 indices per instance, vertex 13 is index 1 of instance 2. The base vertex is added
    // after the index is read.
    std::string fetches = "void d3d9_FetchInputs()\n{\n"
                          "    d3d9_Instance = gl_VertexID / d3d9_ExpandedDraw.x;\n"
                          "    int k = gl_VertexID - d3d9_Instance * d3d9_ExpandedDraw.x;\n"
                          "    d3d9_Vertex = int(texelFetch(d3d9_Indices, d3d9_ExpandedDraw.y + k).r) + "
                          "d3d9_ExpandedDraw.z;\n";
    std::string rewritten;
    auto last = userSource.cbegin();
    for (std::sregex_iterator it(userSource.begin(), userSource.end(), input), end; it != end; ++it)
    {
        const std::smatch& match = *it;
        rewritten.append(last, match[0].first);
        const std::string type = match[2];
        const std::string name = match[3];
        rewritten += type + " " + name + ";";
        last = match[0].second;
        const int location = AttributeLocationOfName(match[1]);
        const d3d9core::DeclAttribute* source = nullptr;
        for (const d3d9core::DeclAttribute& attribute : attributes)
        {
            // The search runs to the end, so of two elements at one location the last is used.
            if (attribute.location == location)
                source = &attribute;
        }
        if (!source)
        {
            fetches += "    " + name + " = " + type + "(vec4(0.0, 0.0, 0.0, 1.0));\n";
            continue;
        }
        // The decoder is dereferenced unchecked, so the layout must have passed
        // CanExpandInstances.
        const WordDecoder& decoder = *DecoderOf(source->type);
        const std::string stream = std::to_string(source->stream);
        const std::string place = "d3d9_StreamPlaces[" + stream + "]";
        // Each attribute gets its own block, so the names a and w can repeat. With a stride of 20
        // bytes and an element offset of 12, row 4 starts at word 4 * 5 + 3 = 23 past the stream's
        // own offset.
        fetches += "    {\n        int a = " + place + ".x + d3d9_Row(" + place + ") * " + place + ".y + " +
                   std::to_string(source->offset / 4) + ";\n        uvec4 w = uvec4(0u);\n";
        const char* const components[] = {"x", "y", "z", "w"};
        for (int i = 0; i < decoder.words; ++i)
            fetches += "        w." + std::string(components[i]) + " = texelFetch(d3d9_Streams[" + stream +
                       "], a + " + std::to_string(i) + ").r;\n";
        // The constructor drops what the input type has no room for: a vec2 keeps x and y of the
        // decoded vec4.
        fetches += "        " + name + " = " + type + "(" + decoder.glsl + ");\n    }\n";
    }
    rewritten.append(last, userSource.cend());
    text.fetch = fetches + "}\n";
    text.source = std::move(rewritten);
    return text;
}

ExpandedDrawPlacement PlaceExpandedDraw(const d3d9core::DrawCall& call, const d3d9core::DeviceState& state)
{
    ExpandedDrawPlacement placement;
    for (unsigned s = 0; s < kExpandedStreams; ++s)
    {
        const d3d9core::StreamSource& stream = state.streams[s];
        // A zero stride wins over the instance flag. An instance step of 0 is raised to 1, because
        // 0 would mean a new row for every vertex.
        GLint step = 0;
        if (stream.stride == 0)
            step = -1;
        else if (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA)
            step = static_cast<GLint>(std::max(stream.frequency & kFrequencyValueMask, 1u));
        placement.streams[s][0] = static_cast<GLint>(stream.offset / 4);
        placement.streams[s][1] = static_cast<GLint>(stream.stride / 4);
        placement.streams[s][2] = step;
    }
    placement.draw[0] = static_cast<GLint>(call.vertexCount);
    placement.draw[1] = static_cast<GLint>(call.startIndex);
    placement.draw[2] = call.baseVertex;
    return placement;
}

} // namespace d3d9gl
