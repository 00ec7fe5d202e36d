/*
 * Checks an effect description and joins its shader blocks into the source text of a stage.
 * CheckDescription goes through parameters, samplers, blocks and techniques with one helper or
 * test each, then compares names across the whole effect. The checks report a fault as text, and
 * an empty string means none was found. StageSource indexes the blocks without testing, so it
 * needs a description that has passed. The small type functions tell the checks and other code how
 * many values a type has and how they are kept.
 */
#include "platform/d3dx9/Effect/EffectDescription.h"

#include "platform/d3dx9/Effect/EffectStateNames.h"

#include <algorithm>
#include <set>

namespace d3dxfx
{
namespace
{
// Compares against ASCII ranges, so the result does not depend on the locale. The empty test also
// protects the read of name[0].
bool IsIdentifier(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!letter(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || digit(c); });
}

// A std::string can hold a NUL anywhere, but code that reads it as a C string would stop there and
// lose the rest.
bool HasNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

std::string CheckParameter(const ParameterDesc& p)
{
    if (!IsIdentifier(p.name))
        return "a parameter has an invalid name";
    // An enum read from bytes can hold a value outside its list, so this comes before the type is
    // used to count values.
    if (static_cast<std::uint8_t>(p.type) >= kParameterTypeCount)
        return "parameter '" + p.name + "' has an unknown type";
    // A parameter not declared as an array must have exactly one element; one declared with [1]
    // also has one but keeps its array flag.
    if (p.elements == 0 || p.elements > kMaxArrayElements || (!p.array && p.elements != 1))
        return "parameter '" + p.name + "' has an invalid array size";
    // A float4 array of 3 needs 3 x 4 = 12 floats and no ints. With at most 4096 elements of 16
    // values the product stays at 65536, far from overflow.
    const size_t values = static_cast<size_t>(p.elements) * ComponentsOf(p.type);
    const bool integer = IsIntegerType(p.type);
    // The defaults must sit in the one list that fits the type and the other must be empty; a
    // texture has neither.
    if (p.type == ParameterType::Texture ? !p.floats.empty() || !p.ints.empty()
                                         : (integer ? p.ints.size() != values || !p.floats.empty()
                                                    : p.floats.size() != values || !p.ints.empty()))
        return "parameter '" + p.name + "' has the wrong number of values";
    if (p.type == ParameterType::Bool &&
        std::any_of(p.ints.begin(), p.ints.end(), [](INT v) { return v != 0 && v != 1; }))
        return "parameter '" + p.name + "' has a bool value other than 0 or 1";
    return {};
}

std::string CheckSampler(const EffectDescription& d, const SamplerDesc& s)
{
    if (!IsIdentifier(s.name))
        return "a sampler has an invalid name";
    // The range test comes first, so the index is used only when it is valid.
    if (s.texture >= d.parameters.size() || d.parameters[s.texture].type != ParameterType::Texture)
        return "sampler '" + s.name + "' is not bound to a texture parameter";
    for (const SamplerStateValue& state : s.states)
    {
        if (!IsKnownSamplerState(state.type))
            return "sampler '" + s.name + "' sets an unknown sampler state";
    }
    return {};
}

// Shared blocks may appear in any number, but the stage's own kind exactly once. For a vertex
// stage, shared plus vertex counts 1 and passes, shared alone counts 0 and two vertex blocks count
// 2, and both of those fail.
std::string CheckStageBlocks(const EffectDescription& d, const std::vector<UINT>& blocks, ShaderKind stage,
                             const std::string& where)
{
    const ShaderKind other = stage == ShaderKind::Vertex ? ShaderKind::Pixel : ShaderKind::Vertex;
    int own = 0;
    for (UINT index : blocks)
    {
        if (index >= d.blocks.size() || d.blocks[index].kind == other)
            return where + " names a shader block of the wrong kind";
        own += d.blocks[index].kind == stage ? 1 : 0;
    }
    if (own != 1)
        return where + " needs exactly one " + (stage == ShaderKind::Vertex ? "vertex" : "pixel") + " shader";
    return {};
}

std::string CheckTechnique(const EffectDescription& d, const TechniqueDesc& t)
{
    if (!IsIdentifier(t.name))
        return "a technique has an invalid name";
    if (t.passes.empty())
        return "technique '" + t.name + "' has no pass";
    for (const PassDesc& pass : t.passes)
    {
        const std::string where = "a pass of technique '" + t.name + "'";
        // A pass may go without a name, unlike a technique, and pass names are not tested for
        // duplicates.
        if (!pass.name.empty() && !IsIdentifier(pass.name))
            return where + " has an invalid name";
        std::string fault = CheckStageBlocks(d, pass.vertexBlocks, ShaderKind::Vertex, where);
        if (fault.empty())
            fault = CheckStageBlocks(d, pass.pixelBlocks, ShaderKind::Pixel, where);
        if (!fault.empty())
            return fault;
        for (const RenderStateValue& state : pass.states)
        {
            if (!IsKnownRenderState(state.state))
                return where + " sets an unknown render state";
        }
    }
    return {};
}

// The caller owns the set, so passing the same one for two lists also finds names repeated between
// them.
template <typename T> bool NamesUnique(const std::vector<T>& items, std::set<std::string>& seen)
{
    for (const T& item : items)
    {
        if (!seen.insert(item.name).second)
            return false;
    }
    return true;
}
} // namespace

// A new type has to be added here, in TypeName and in kParameterTypeCount; a type left out here
// would count as having no values.
UINT ComponentsOf(ParameterType type)
{
    switch (type)
    {
    case ParameterType::Float:
    case ParameterType::Int:
    case ParameterType::Bool:
        return 1;
    case ParameterType::Float2:
        return 2;
    case ParameterType::Float3:
        return 3;
    case ParameterType::Float4:
        return 4;
    case ParameterType::Float4x4:
        return 16;
    case ParameterType::Texture:
        return 0;
    }
    return 0;
}

bool IsIntegerType(ParameterType type)
{
    return type == ParameterType::Int || type == ParameterType::Bool;
}

const char* TypeName(ParameterType type)
{
    switch (type)
    {
    case ParameterType::Float:
        return "float";
    case ParameterType::Float2:
        return "float2";
    case ParameterType::Float3:
        return "float3";
    case ParameterType::Float4:
        return "float4";
    case ParameterType::Float4x4:
        return "float4x4";
    case ParameterType::Int:
        return "int";
    case ParameterType::Bool:
        return "bool";
    case ParameterType::Texture:
        return "texture";
    }
    return "?";
}

std::string CheckDescription(const EffectDescription& d)
{
    if (HasNul(d.prologue))
        return "the macro definitions hold a NUL byte";
    if (d.techniques.empty())
        return "the effect has no technique";
    for (const ParameterDesc& p : d.parameters)
    {
        if (std::string fault = CheckParameter(p); !fault.empty())
            return fault;
    }
    for (const SamplerDesc& s : d.samplers)
    {
        if (std::string fault = CheckSampler(d, s); !fault.empty())
            return fault;
    }
    // Kinds are tested before the techniques because CheckStageBlocks compares them only with
    // vertex and pixel, and would let an unknown kind pass as shared.
    for (const ShaderBlock& b : d.blocks)
    {
        if (!IsIdentifier(b.name) || static_cast<std::uint8_t>(b.kind) > 2 || HasNul(b.text) ||
            b.firstLine == 0)
            return "a shader block is malformed";
    }
    for (const TechniqueDesc& t : d.techniques)
    {
        if (std::string fault = CheckTechnique(d, t); !fault.empty())
            return fault;
    }
    std::set<std::string> uniforms;
    std::set<std::string> blocks;
    std::set<std::string> techniques;
    // Parameters and samplers go into one set, so a sampler may not take a parameter's name.
    // Blocks and techniques have sets of their own and may reuse such names.
    if (!NamesUnique(d.parameters, uniforms) || !NamesUnique(d.samplers, uniforms))
        return "two parameters or samplers share a name";
    if (!NamesUnique(d.blocks, blocks))
        return "two shader blocks share a name";
    if (!NamesUnique(d.techniques, techniques))
        return "two techniques share a name";
    return {};
}

std::string StageSource(const EffectDescription& description, const std::vector<UINT>& blocks)
{
    std::string text = description.prologue;
    for (UINT index : blocks)
    {
        const ShaderBlock& block = description.blocks[index];
        text += "#line " + std::to_string(block.firstLine) + "\n";
        text += block.text;
        // A directive has to start its own line, so a block without a final line end would
        // otherwise swallow the next "#line".
        if (!block.text.empty() && block.text.back() != '\n')
            text += '\n';
    }
    return text;
}

} // namespace d3dxfx
