// The flag atlas built from 280 flag pictures (list, decode, copy into the cells, save the texture and
// its index) against the stb codec decoding the same pictures alone. The two alternate in one run and
// their median processor times are compared; the goal is at most 1.5 times the bare decoding.
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/TextureCodec/PixelConversion.h"
#include "platform/d3dx9/TextureCodec/StbImageCodec.h"
#include "platform/d3dx9/TextureCodec/TextureImage.h"
#include "powder/GUI/CountryFlagAtlasBuild.h"
#include "powder/bench/BenchFolder.h"
#include "powder/bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// FlagName has 26 x 26 = 676 two-letter names, so 280 pictures get distinct files.
constexpr int kFlags = 280;
constexpr double kGoalRatio = 1.5;

// Writes i as two base-26 letters: 0 gives "aa.png", 27 gives "bb.png" and 279 gives "kt.png".
// From 676 on, the first letter would run past 'z'.
std::string FlagName(int i)
{
    return std::string{static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)} + ".png";
}

// 280 striped 32 x 22 pictures, as the sample flags are.
bool WriteFlags(const CBenchFolder& folder)
{
    for (int i = 0; i < kFlags; ++i)
    {
        d3dxtex::TextureShape shape;
        shape.format = D3DFMT_A8R8G8B8;
        shape.width = 32;
        shape.height = 22;
        d3dxtex::TextureImage image;
        std::vector<std::uint32_t> texels(32 * 22);
        // Column t % 32 divided by 11 picks stripe 0, 1 or 2 (columns 0-10, 11-21 and 22-31), each
        // 0x404040 above the one before. For the last flags the sum carries past 24 bits (279 *
        // 0x10203 is 0x1193145), but the OR with 0xFF000000 keeps alpha at 0xFF.
        for (std::size_t t = 0; t < texels.size(); ++t)
            texels[t] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x10203 + (t % 32) / 11 * 0x404040);
        std::vector<std::uint8_t> file;
        if (!d3dxtex::CreateTextureImage(shape, image).Ok() ||
            !d3dxtex::LevelFromArgb(shape.format, texels, image.levels[0]).Ok() ||
            !d3dxtex::WritePng(image, file).Ok())
            return false;
        folder.WriteFile("flags/" + FlagName(i), std::string(file.begin(), file.end()));
    }
    return true;
}

// The yardstick lists the folder and reads each file itself, so that work counts in its time too.
// It stops at the first picture that fails, and an empty list returns true.
bool DecodeAlone(const std::string& flags)
{
    for (const std::string& name : ListFlagPictures(flags))
    {
        std::ifstream in(flags + "/" + name, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
        d3dxtex::TextureImage image;
        if (!d3dxtex::ReadStbImage(file, D3DXIFF_PNG, image).Ok())
            return false;
        // Nothing else uses the texels, so this stops the optimizer from treating the decoding as
        // dead work.
        benchmark::DoNotOptimize(image.levels[0].bytes.data());
    }
    return true;
}

// The caller owns both the returned device and the interface in *ppDirect3D. On failure the result
// is null, but *ppDirect3D may still be set and then needs its own Release.
IDirect3DDevice9* MakeNullDevice(IDirect3D9** ppDirect3D)
{
    // The backend is chosen first, because Direct3DCreate9 takes no argument for it.
    SetD3D9Backend(D3D9Backend::Null);
    *ppDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 16;
    parameters.BackBufferHeight = 16;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    IDirect3DDevice9* pDevice = nullptr;
    if (*ppDirect3D && FAILED((*ppDirect3D)
                                  ->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &pDevice)))
        pDevice = nullptr;
    return pDevice;
}

void BM_BuildAgainstDecodingAlone(benchmark::State& state)
{
    CBenchFolder folder("re-flag-atlas-bench");
    IDirect3D9* pDirect3D = nullptr;
    IDirect3DDevice9* pDevice = MakeNullDevice(&pDirect3D);
    if (!pDevice || !WriteFlags(folder))
    {
        state.SkipWithError("no null device or no flag pictures");
        if (pDirect3D)
            pDirect3D->Release();
        return;
    }
    const std::string flags = (folder.Path() / "flags").string();
    // The atlas goes beside the flags folder, so its output cannot show up in a later iteration's
    // picture list.
    const std::string out = (folder.Path() / "atlas").string();
    std::vector<double> build;
    std::vector<double> decode;
    for (auto _ : state)
    {
        double start = ThreadCpuMilliseconds();
        std::vector<_scountry_ID> codes;
        // The count check rejects a build that left pictures out, which would otherwise look fast
        // against decoding all 280.
        if (!BuildCountryFlagAtlas(pDevice, flags, out, &codes) || codes.size() != kFlags)
            state.SkipWithError("the build failed");
        build.push_back(ThreadCpuMilliseconds() - start);
        start = ThreadCpuMilliseconds();
        if (!DecodeAlone(flags))
            state.SkipWithError("a picture did not decode");
        decode.push_back(ThreadCpuMilliseconds() - start);
    }
    pDevice->Release();
    pDirect3D->Release();
    const double buildMedian = Percentile(build, 0.5);
    const double decodeMedian = Percentile(decode, 0.5);
    // A zero decoding median gives a ratio of 0 instead of a division by zero. A build of 30 ms
    // against 20 ms gives 1.5, which still meets the goal.
    const double ratio = decodeMedian > 0.0 ? buildMedian / decodeMedian : 0.0;
    state.counters["build_p50_ms"] = buildMedian;
    state.counters["decode_p50_ms"] = decodeMedian;
    state.counters["build_over_decode"] = ratio;
    std::printf(
        "Atlas of %d flags %.3f ms, decoding them alone %.3f ms (median processor times): %.2fx, goal at "
        "most %.1fx: %s\n",
        kFlags, buildMedian, decodeMedian, ratio, kGoalRatio, ratio <= kGoalRatio ? "met" : "missed");
}
// The fixed count gives each median 30 samples.
BENCHMARK(BM_BuildAgainstDecodingAlone)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
