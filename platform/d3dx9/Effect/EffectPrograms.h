#pragma once

// The device side of an effect: one GLSL program per distinct pair of stages, with what binds each
// program's uniforms to parameters and its sampler uniforms to samplers and stages. It never
// changes once built, so an effect and its clones on the same device share it; every effect writes
// its own values into a program when it begins a pass.

#include "platform/d3d9/D3D9GLExtras.h"
#include "platform/d3dx9/Effect/EffectDescription.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace d3dxfx
{

struct UniformBinding
{
    UINT uniform = 0;
    UINT parameter = 0;
    UINT elements = 1;
};

struct SamplerBinding
{
    DWORD stage = 0;
    UINT sampler = 0;
};

struct PassProgram
{
    ID3D9ShaderProgram* program = nullptr; // held by the EffectPrograms
    std::vector<UniformBinding> uniforms;
    std::vector<SamplerBinding> samplers; // stages 0, 1, ... in the order the program declares them
};

// What a technique's passes change on the device: what Begin saves and End puts back.
struct TechniqueFootprint
{
    std::vector<D3DRENDERSTATETYPE> renderStates;
    std::vector<std::pair<DWORD, std::vector<D3DSAMPLERSTATETYPE>>> stages; // each with its states
};

class EffectPrograms
{
public:
    // Builds and binds every pass's program; on failure D3DXERR_INVALIDDATA with the messages
    // ("name(line): error: text", GLSL compiler output included).
    static HRESULT Build(IDirect3DDevice9* device, std::shared_ptr<const EffectDescription> description,
                         std::shared_ptr<const EffectPrograms>& out, std::string& messages);

    ~EffectPrograms();
    EffectPrograms(const EffectPrograms&) = delete;
    EffectPrograms& operator=(const EffectPrograms&) = delete;

    const EffectDescription& Description() const { return *description_; }
    const std::shared_ptr<const EffectDescription>& SharedDescription() const { return description_; }
    IDirect3DDevice9* Device() const { return device_; }
    const PassProgram& Pass(UINT technique, UINT pass) const { return programs_[passes_[technique][pass]]; }
    const TechniqueFootprint& Footprint(UINT technique) const { return footprints_[technique]; }

private:
    EffectPrograms(IDirect3DDevice9* device, std::shared_ptr<const EffectDescription> description);
    HRESULT BuildAll(std::string& messages);
    HRESULT ProgramFor(const TechniqueDesc& technique, UINT passIndex, std::string& messages, UINT& index);
    bool Bind(PassProgram& pass, const std::string& where, std::string& messages) const;
    void Summarise(UINT technique);

    IDirect3DDevice9* device_;
    std::shared_ptr<const EffectDescription> description_;
    std::vector<PassProgram> programs_;
    std::vector<std::vector<UINT>> passes_; // technique, pass -> index into programs_
    std::vector<TechniqueFootprint> footprints_;
};

} // namespace d3dxfx
