// Effect parameter setting, pass cycles and render-state changes through the engine's wrappers on the
// OpenGL device, with the game's "ablur.fx".
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"

#include <benchmark/benchmark.h>

#include "SourceDir.h"
#include <memory>

namespace
{

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// One device and the blur effect for the whole program.
struct TBenchDevice
{
    std::unique_ptr<CGraphicsDevice> device = std::make_unique<CGraphicsDevice>();
    CBaseEffect* effect = nullptr;

    TBenchDevice()
    {
        // The folders are set before GetEffect is asked for the shader by its bare file name.
        device->SetContentFolders(RE_SOURCE_DIR "/content/Data/Shaders/",
                                  RE_SOURCE_DIR "/content/Data/Textures/");
        TWindowDesc desc;
        desc.pfnWndProc = WindowProcedure;
        desc.nWidth = 640;
        desc.nHeight = 480;
        // If the device or the effect cannot be made, effect stays null, and Ready turns that into
        // a skipped benchmark.
        if (device->Initialize(&desc))
            effect = device->GetEffect("ablur.fx");
    }
    ~TBenchDevice()
    {
        // The destructor's body runs before the members are destroyed, so the effect is released
        // while its device still exists.
        if (effect)
            effect->Release();
    }
};

TBenchDevice& Bench()
{
    // Created on the first call, so registering the benchmarks opens no window or device; later
    // benchmarks reuse it, along with whatever state earlier ones left.
    static TBenchDevice bench;
    return bench;
}

// Each benchmark calls this before its timed loop. It also selects the technique, so the effect
// calls that follow start from the same one.
bool Ready(benchmark::State& state)
{
    if (!Bench().effect || !Bench().effect->SetTechniqueByName("PassThroughColor"))
    {
        state.SkipWithError("no device or no blur effect");
        return false;
    }
    return true;
}

void BM_EffectSetFloatByHandle(benchmark::State& state)
{
    if (!Ready(state))
        return;
    CBaseEffect* effect = Bench().effect;
    // The handle is looked up outside the loop, so the timing covers the set call and not the
    // search by name.
    D3DXHANDLE amount = effect->GetParameterByName("g_fLerpAmount");
    float value = 0.0f;
    for (auto _ : state)
    {
        effect->SetFloat(amount, value);
        value += 0.001f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EffectSetFloatByHandle);

void BM_EffectSetVectorArray(benchmark::State& state)
{
    if (!Ready(state))
        return;
    CBaseEffect* effect = Bench().effect;
    D3DXHANDLE table = effect->GetParameterByName("arrSampleWeightsOffsets");
    D3DXVECTOR4 values[15] = {};
    for (auto _ : state)
    {
        // The first of the 15 vectors is altered each round, but the whole array is handed over,
        // so the cost is that of a full table.
        values[0].x += 0.001f;
        effect->SetVectorArray(table, values, 15);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EffectSetVectorArray);

void BM_EffectSetMatrixByName(benchmark::State& state)
{
    if (!Ready(state))
        return;
    CBaseEffect* effect = Bench().effect;
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    for (auto _ : state)
    {
        matrix._41 += 0.001f;
        // The lookup stays inside the loop on purpose of the measurement: name search and matrix
        // set are timed together, unlike in the benchmark by handle.
        effect->SetMatrix(effect->GetParameterByName("mat"), &matrix);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EffectSetMatrixByName);

void BM_EffectPassCycleWithCommit(benchmark::State& state)
{
    if (!Ready(state))
        return;
    CBaseEffect* effect = Bench().effect;
    D3DXHANDLE colour = effect->GetParameterByName("Color");
    D3DXVECTOR4 value(1.0f, 1.0f, 1.0f, 1.0f);
    for (auto _ : state)
    {
        UINT passes = 0;
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        // Alternates between 0.25 and 0.75 after the initial 1.0, so each round has a real change
        // to commit.
        value.x = value.x > 0.5f ? 0.25f : 0.75f;
        effect->SetVector(colour, &value);
        // A parameter set between BeginPass and EndPass reaches the device through CommitChanges,
        // which is why the call belongs to the measured cycle.
        effect->CommitChanges();
        effect->EndPass();
        effect->End();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EffectPassCycleWithCommit);

void BM_RenderStateChanges(benchmark::State& state)
{
    if (!Ready(state))
        return;
    CWGraphicsDevice* device = Bench().device->GetDeviceWrapper();
    DWORD on = TRUE;
    for (auto _ : state)
    {
        // All four states flip with `on`: one round has blending on with the alpha factors and
        // depth testing off, the next has blending off with ONE and ZERO and depth testing on. No
        // call repeats the value set in the round before.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, on);
        device->SetRenderState(D3DRS_SRCBLEND, on ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, on ? D3DBLEND_INVSRCALPHA : D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_ZENABLE, !on);
        on = !on;
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_RenderStateChanges);

void BM_SamplerAndTextureChanges(benchmark::State& state)
{
    if (!Ready(state))
        return;
    CWGraphicsDevice* device = Bench().device->GetDeviceWrapper();
    // Starting from null lets the clean-up loop pass over a texture that was not created.
    CWGraphicsTexture* textures[2] = {};
    device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[0]);
    device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[1]);
    int which = 0;
    for (auto _ : state)
    {
        // Texture and filter both follow `which`, so each round makes two real changes, matching
        // the factor 2 in the item count.
        device->SetTexture(0, textures[which]);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, which ? D3DTEXF_LINEAR : D3DTEXF_POINT);
        which ^= 1;
    }
    state.SetItemsProcessed(state.iterations() * 2);
    // The stage is unbound first, so the device no longer refers to a texture when the loop below
    // releases it.
    device->SetTexture(0, nullptr);
    for (CWGraphicsTexture* texture : textures)
    {
        if (texture)
            texture->Release();
    }
}
BENCHMARK(BM_SamplerAndTextureChanges);

} // namespace

BENCHMARK_MAIN();
