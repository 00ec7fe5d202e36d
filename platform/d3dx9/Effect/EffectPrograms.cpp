/*
 * Builds the GLSL programs for the passes of an effect and works out what feeds their uniforms.
 * Build creates the object, and BuildAll goes through the techniques in order: ProgramFor reuses
 * or compiles a program for each pass, Bind connects its uniforms to parameters and samplers by
 * name, and Summarise then gathers the states the technique touches. passes_ and footprints_ run
 * parallel to the description's techniques, and passes_ holds indices into programs_, so several
 * passes may share an entry.
 */
#include "platform/d3dx9/Effect/EffectPrograms.h"

#include "platform/d3dx9/Effect/D3DXResults.h"

#include <algorithm>

namespace d3dxfx
{
namespace
{
// Texture has no uniform type of its own and yields Sampler. Bind deals with sampler uniforms
// before comparing types, so a plain uniform named after a texture parameter is reported as a
// mismatch.
D3D9UniformType UniformTypeOf(ParameterType type)
{
    switch (type)
    {
    case ParameterType::Float:
        return D3D9UniformType::Float;
    case ParameterType::Float2:
        return D3D9UniformType::Float2;
    case ParameterType::Float3:
        return D3D9UniformType::Float3;
    case ParameterType::Float4:
        return D3D9UniformType::Float4;
    case ParameterType::Float4x4:
        return D3D9UniformType::Float4x4;
    case ParameterType::Int:
        return D3D9UniformType::Int;
    case ParameterType::Bool:
        return D3D9UniformType::Bool;
    case ParameterType::Texture:
        break;
    }
    return D3D9UniformType::Sampler;
}

// Returns -1 when no item has the name, so test the sign before using the result as an index.
template <typename T> int IndexByName(const std::vector<T>& items, const char* name)
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

template <typename T> void AddUnique(std::vector<T>& list, T value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}
} // namespace

// Takes a reference on the device, which the destructor gives back after releasing the programs
// made with it.
EffectPrograms::EffectPrograms(IDirect3DDevice9* device, std::shared_ptr<const EffectDescription> description)
    : device_(device), description_(std::move(description))
{
    device_->AddRef();
}

EffectPrograms::~EffectPrograms()
{
    for (PassProgram& pass : programs_)
        pass.program->Release();
    device_->Release();
}

// `out` is set only on success. On failure the half-built object is destroyed on return, which
// releases the programs made so far, and `messages` tells why for a GLSL or binding error.
HRESULT EffectPrograms::Build(IDirect3DDevice9* device, std::shared_ptr<const EffectDescription> description,
                              std::shared_ptr<const EffectPrograms>& out, std::string& messages)
{
    if (!device || !description)
        return D3DERR_INVALIDCALL;
    std::shared_ptr<EffectPrograms> made(new EffectPrograms(device, std::move(description)));
    const HRESULT hr = made->BuildAll(messages);
    if (FAILED(hr))
        return hr;
    out = std::move(made);
    return D3D_OK;
}

HRESULT EffectPrograms::BuildAll(std::string& messages)
{
    const EffectDescription& d = *description_;
    for (UINT t = 0; t < d.techniques.size(); ++t)
    {
        // The technique's entry must exist before its first pass, since ProgramFor also searches
        // the passes already done in this technique.
        passes_.emplace_back();
        for (UINT p = 0; p < d.techniques[t].passes.size(); ++p)
        {
            UINT index = 0;
            const HRESULT hr = ProgramFor(d.techniques[t], p, messages, index);
            if (FAILED(hr))
                return hr;
            passes_.back().push_back(index);
        }
        // Runs after the pass loop because it reads the sampler bindings of all the technique's
        // passes.
        Summarise(t);
    }
    return D3D_OK;
}

HRESULT EffectPrograms::ProgramFor(const TechniqueDesc& technique, UINT passIndex, std::string& messages,
                                   UINT& index)
{
    const EffectDescription& d = *description_;
    const PassDesc& pass = technique.passes[passIndex];
    // Passes with the same stages share one program.
    for (size_t t = 0; t < passes_.size(); ++t)
    {
        for (size_t p = 0; p < passes_[t].size(); ++p)
        {
            const PassDesc& other = d.techniques[t].passes[p];
            // Both block lists must be equal, order included, as the blocks are joined in that
            // order. If passes 0 and 2 name the same blocks and pass 1 others, the indices are 0,
            // 1, 0.
            if (other.vertexBlocks == pass.vertexBlocks && other.pixelBlocks == pass.pixelBlocks)
            {
                index = passes_[t][p];
                return D3D_OK;
            }
        }
    }
    const std::string where = d.sourceName + "(" + std::to_string(pass.line) + "): error: pass " +
                              std::to_string(passIndex) + " of technique '" + technique.name + "'";
    PassProgram made;
    std::string log;
    const std::string vertex = StageSource(d, pass.vertexBlocks);
    const std::string pixel = StageSource(d, pass.pixelBlocks);
    const HRESULT hr = D3D9CreateShaderProgram(device_, vertex.c_str(), pixel.c_str(), &made.program, &log);
    if (FAILED(hr))
    {
        messages += where + ": its GLSL program does not build (GLSL line numbers are the file's):\n" + log;
        // Ends the log with a line break so that a later message starts on its own line.
        if (messages.empty() || messages.back() != '\n')
            messages += '\n';
        return hr == E_OUTOFMEMORY ? hr : D3DXERR_INVALIDDATA;
    }
    // Stored before Bind, so that the destructor releases the program if binding fails;
    // PassProgram itself holds a bare pointer.
    programs_.push_back(made);
    if (!Bind(programs_.back(), where, messages))
        return D3DXERR_INVALIDDATA;
    index = static_cast<UINT>(programs_.size() - 1);
    return D3D_OK;
}

// Fills the uniform and sampler bindings of a new program, and fails at the first uniform the
// effect cannot supply.
bool EffectPrograms::Bind(PassProgram& pass, const std::string& where, std::string& messages) const
{
    const EffectDescription& d = *description_;
    ID3D9ShaderProgram* program = pass.program;
    for (UINT u = 0; u < program->GetUniformCount(); ++u)
    {
        D3D9UniformDesc desc{};
        program->GetUniformDesc(u, &desc);
        const std::string name = desc.Name;
        if (desc.Type == D3D9UniformType::Sampler)
        {
            const int sampler = IndexByName(d.samplers, desc.Name);
            // Sampler arrays are refused as well, and so is a sampler beyond the number of stages
            // Direct3D 9 offers.
            if (sampler < 0 || desc.Elements != 1 || pass.samplers.size() >= D3D9_SAMPLER_COUNT)
            {
                messages += where + ": the sampler uniform '" + name + "' names no sampler of the effect\n";
                return false;
            }
            // Stages are handed out in the order the sampler uniforms appear, other uniforms not
            // counting: the first gets 0, the next 1. The stage number is written to the uniform
            // here, and the binding records which sampler goes with it.
            const INT stage = static_cast<INT>(pass.samplers.size());
            program->SetUniform(u, 0, 1, &stage);
            pass.samplers.push_back(SamplerBinding{static_cast<DWORD>(stage), static_cast<UINT>(sampler)});
            continue;
        }
        const int parameter = IndexByName(d.parameters, desc.Name);
        if (parameter < 0)
        {
            messages += where + ": the uniform '" + name + "' has no parameter of that name\n";
            return false;
        }
        const ParameterDesc& p = d.parameters[static_cast<size_t>(parameter)];
        // Type and array size must match exactly: float4 Offsets[15] needs a vec4 uniform of 15
        // elements.
        if (UniformTypeOf(p.type) != desc.Type || p.elements != desc.Elements)
        {
            messages += where + ": the uniform '" + name + "' does not match the type or array size of " +
                        TypeName(p.type) + " parameter '" + p.name + "'\n";
            return false;
        }
        pass.uniforms.push_back(UniformBinding{u, static_cast<UINT>(parameter), desc.Elements});
    }
    return true;
}

// Collects, without duplicates, the render states the technique's passes set and, for each stage
// they use, the states of the samplers bound there. If one pass puts a sampler with MinFilter on
// stage 0 and another puts one with MinFilter and AddressU there, stage 0 lists the two states
// once each.
void EffectPrograms::Summarise(UINT technique)
{
    const EffectDescription& d = *description_;
    TechniqueFootprint footprint;
    for (UINT p = 0; p < d.techniques[technique].passes.size(); ++p)
    {
        for (const RenderStateValue& state : d.techniques[technique].passes[p].states)
            AddUnique(footprint.renderStates, state.state);
        for (const SamplerBinding& binding : Pass(technique, p).samplers)
        {
            auto stage = std::find_if(footprint.stages.begin(), footprint.stages.end(),
                                      [&](const auto& entry) { return entry.first == binding.stage; });
            if (stage == footprint.stages.end())
            {
                footprint.stages.emplace_back(binding.stage, std::vector<D3DSAMPLERSTATETYPE>{});
                // emplace_back may move the entries and invalidates the end iterator found above,
                // so the new entry is fetched again.
                stage = footprint.stages.end() - 1;
            }
            for (const SamplerStateValue& state : d.samplers[binding.sampler].states)
                AddUnique(stage->second, state.type);
        }
    }
    footprints_.push_back(std::move(footprint));
}

} // namespace d3dxfx
