#pragma once

// Device state taken before an effect or a line changes it and put back afterwards, the way the
// D3DX objects use state blocks. Textures, the program, the declaration and the stream are held
// with a reference while captured.

#include "platform/d3d9/D3D9GLExtras.h"

#include <utility>
#include <vector>

namespace d3dxfx
{

class DeviceStateSnapshot
{
public:
    DeviceStateSnapshot() = default;
    DeviceStateSnapshot(const DeviceStateSnapshot&) = delete;
    DeviceStateSnapshot& operator=(const DeviceStateSnapshot&) = delete;
    ~DeviceStateSnapshot() { Discard(); }

    void CaptureRenderStates(IDirect3DDevice9* device, const std::vector<D3DRENDERSTATETYPE>& states);
    // The texture and the listed sampler states of each stage.
    void CaptureStages(IDirect3DDevice9* device,
                       const std::vector<std::pair<DWORD, std::vector<D3DSAMPLERSTATETYPE>>>& stages);
    void CaptureProgram(IDirect3DDevice9* device);
    // The vertex declaration and stream 0 (a draw from memory unbinds stream 0).
    void CaptureVertexInput(IDirect3DDevice9* device);

    // Puts back everything captured, in the device it was taken from, and forgets it.
    void Restore();
    // Forgets everything captured without putting it back.
    void Discard();

private:
    struct SamplerValue
    {
        DWORD stage;
        D3DSAMPLERSTATETYPE type;
        DWORD value;
    };

    IDirect3DDevice9* device_ = nullptr;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> renderStates_;
    std::vector<SamplerValue> samplerStates_;
    std::vector<std::pair<DWORD, IDirect3DBaseTexture9*>> textures_;
    bool hasProgram_ = false;
    ID3D9ShaderProgram* program_ = nullptr;
    bool hasVertexInput_ = false;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    IDirect3DVertexBuffer9* stream_ = nullptr;
    UINT streamOffset_ = 0;
    UINT streamStride_ = 0;
};

} // namespace d3dxfx
