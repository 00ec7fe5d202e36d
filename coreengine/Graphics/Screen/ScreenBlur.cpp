#include "coreengine/Graphics/Screen/ScreenBlur.h"

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Screen/ScreenQuad.h"
#include "platform/win32/ReleaseAndClear.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
std::mutex gBlurEffectLock;
CBaseEffect* gBlurEffect = nullptr;
bool gBlurEffectAsked = false;

constexpr float kTwoPi = 6.2831855f;
constexpr float kRightAngle = 1.5707964f;

float Gaussian(float distance, float sigma)
{
    const float variance = sigma * sigma;
    return std::exp(-distance * distance / (2.0f * variance)) / std::sqrt(kTwoPi * variance);
}

const char* BlurTechnique(int dynamic, int highQuality)
{
    if (dynamic)
        return highQuality ? "BlurDynamicHQ" : "BlurDynamic";
    return highQuality ? "BlurGenericHQ" : "BlurGeneric";
}

// The fewest fetches a technique with the coordinates worked out by the vertices takes, and the most.
constexpr int kFewestVertexFetches = 2;
constexpr int kMostVertexFetches = 8;

// The blur effect's technique that takes exactly `count` fetches at coordinates the vertices work out
// (null when there is none: the caller's technique loops over the fetches in the pixel shader).
D3DXHANDLE VertexFetchesTechnique(CBaseEffect* effect, int count)
{
    if (count < kFewestVertexFetches || count > kMostVertexFetches)
        return nullptr;
    char name[] = "BlurFetches0";
    name[sizeof(name) - 2] = static_cast<char>('0' + count);
    return effect->GetTechniqueByName(name);
}

// Draws the destination full of the fetches' weighted sum of the source, with the technique that
// fetches exactly `count` taps when `byCount` is set and the effect has it, else with `technique`.
void DrawFetches(CBaseEffect* effect, CScreenTarget* destination, CScreenTarget* source, D3DXVECTOR4* fetches,
                 int count, float gain, const char* technique, bool byCount = true)
{
    for (int i = 0; i < count; ++i)
        fetches[i].z *= gain;
    if (D3DXHANDLE exact = byCount ? VertexFetchesTechnique(effect, count) : nullptr)
        effect->SetTechnique(exact);
    else
        effect->SetTechniqueByName(technique);
    destination->Begin(0);
    effect->SetVectorArray(effect->GetParameterByName("arrSampleWeightsOffsets"), fetches, kBlurSampleCount);
    effect->SetInt(effect->GetParameterByName("g_iBlurFetches"), count);
    effect->SetTexture(effect->GetParameterByName("g_tex0"), source->GetColorTexture());
    DrawEffectFullScreen(effect);
    destination->End();
}

// One direction of the blur: from the source's texture into the destination. Unless `mayMerge` is
// false, taps that share texels are fetched together where every pixel sits on a texel centre, and the
// technique that takes exactly that many fetches draws them in place of `technique`.
void BlurPass(CBaseEffect* effect, const char* technique, CScreenTarget* destination, CScreenTarget* source,
              float scale, float angle, float sigma, float multiplier, int taps, float gain,
              bool mayMerge = true, float faintEnds = 0.0f)
{
    D3DXVECTOR4 table[kBlurSampleCount] = {};
    const float width = static_cast<float>(source->GetWidth());
    const float height = static_cast<float>(source->GetHeight());
    ComputeBlurWeights(width, height, scale, angle, table, sigma, multiplier, taps);
    // The shader fetches what it is given; sorting out which taps share texels here, once a pass,
    // rather than per pixel keeps its loop free of tests (where shading runs on the CPU, the tests cost
    // more than the fetches they save). Merging needs every pixel on a texel centre: into a smaller
    // target the taps are fetched as they are.
    D3DXVECTOR4 fetches[kBlurSampleCount] = {};
    const bool sameSize =
        destination->GetWidth() == source->GetWidth() && destination->GetHeight() == source->GetHeight();
    int count = taps;
    if (sameSize && mayMerge)
        count = MergeBlurTaps(table, taps, width, height, fetches, faintEnds);
    else
        std::copy(table, table + taps, fetches);
    DrawFetches(effect, destination, source, fetches, count, gain, technique, mayMerge);
}
} // namespace

CBaseEffect* GetBlurEffect()
{
    std::lock_guard<std::mutex> lock(gBlurEffectLock);
    if (!gBlurEffectAsked)
    {
        CGraphicsDevice* device = GetGraphicsDevice();
        if (device)
            device->AddCacheHolder(&ReleaseBlurEffect);
        gBlurEffect = device ? device->GetEffect("ablur.fx") : nullptr;
        gBlurEffectAsked = device != nullptr;
    }
    return gBlurEffect;
}

void ReleaseBlurEffect()
{
    std::lock_guard<std::mutex> lock(gBlurEffectLock);
    ReleaseAndClear(gBlurEffect);
    gBlurEffectAsked = false;
}

void ComputeBlurWeights(float width, float height, float scale, float angle, D3DXVECTOR4* table, float sigma,
                        float multiplier, int taps)
{
    const int n = taps;
    const int computed = n / 2 + 1;
    const float spread = 15.0f / static_cast<float>(n) * scale;
    const float dx = spread * std::cos(angle) / width;
    const float dy = spread * std::sin(angle) / height;
    float sum = 0.0f;
    for (int k = 0; k < computed; ++k)
    {
        const float step = static_cast<float>(k);
        table[k] = D3DXVECTOR4(step * dx, step * dy, multiplier * Gaussian(step, sigma), 0.0f);
        sum += table[k].z;
    }
    for (int k = computed; k < n; ++k)
    {
        const D3DXVECTOR4& mirrored = table[k - n / 2];
        table[k] = D3DXVECTOR4(-mirrored.x, -mirrored.y, mirrored.z, 0.0f);
        sum += table[k].z;
    }
    for (int k = 0; k < n && sum > 0.0f; ++k)
        table[k].z /= sum;
}

namespace
{
// Taps further than this from the blur's axis (in texels) make it diagonal.
constexpr float kOffAxis = 1e-3f;
// Enough texels for the widest kernel: 15 taps of up to 15 / 7 x 4 texels each side, and their
// neighbours.
constexpr int kMostTexels = 160;

// Appends the fetches of one run of taps, in order outwards: neighbours that fall between the same two
// texels become one fetch (for a blur along no axis).
void MergeRun(const D3DXVECTOR4* run, int count, float width, float height, D3DXVECTOR4* fetches,
              int& fetched)
{
    float weight = 0.0f;
    float middleX = 0.0f;
    float middleY = 0.0f;
    float betweenX = 0.0f;
    float betweenY = 0.0f;
    const auto flush = [&]
    {
        if (weight > 0.0f)
            fetches[fetched++] = D3DXVECTOR4(middleX / weight, middleY / weight, weight, 0.0f);
        weight = middleX = middleY = 0.0f;
    };
    for (int i = 0; i < count; ++i)
    {
        const D3DXVECTOR4& tap = run[i];
        const float hereX = std::floor(tap.x * width);
        const float hereY = std::floor(tap.y * height);
        if (i > 0 && (hereX != betweenX || hereY != betweenY))
            flush();
        betweenX = hereX;
        betweenY = hereY;
        weight += tap.z;
        middleX += tap.x * tap.z;
        middleY += tap.y * tap.z;
    }
    flush();
}

constexpr int kCentre = kMostTexels / 2;

// Along one axis every tap is the two texels it falls between, weighted by its place between them:
// the kernel summed per texel, texel kCentre under the pixel. False when it is too wide for the table.
bool SumPerTexel(const D3DXVECTOR4* table, int taps, float texels, bool alongY, float (&weights)[kMostTexels])
{
    for (int k = 0; k < taps; ++k)
    {
        const float at = (alongY ? table[k].y : table[k].x) * texels;
        const float below = std::floor(at);
        const float share = at - below;
        const int index = static_cast<int>(below) + kCentre;
        // The last texel stays empty, so every texel with weight has a neighbour to pair with.
        if (index < 0 || index + 2 >= kMostTexels)
            return false;
        weights[index] += table[k].z * (1.0f - share);
        weights[index + 1] += table[k].z * share;
    }
    return true;
}

// Any two neighbouring texels of the per-texel kernel are one linear fetch, at the point between them
// that weights them as the kernel does: a kernel over n texels takes (n + 1) / 2 fetches. Texel
// `centre` is the one whose middle lies `shift` texels from the pixel's. False when the kernel takes
// more fetches than the table holds.
bool PairTexels(const float* weights, int count, int centre, float shift, float texels, bool alongY,
                D3DXVECTOR4* fetches, int& fetched)
{
    int paired = 0;
    for (int i = 0; i + 1 < count; ++i)
    {
        const float first = weights[i];
        const float second = weights[i + 1];
        if (first <= 0.0f)
            continue;
        if (paired == kBlurSampleCount)
            return false;
        const float weight = first + second;
        const float offset = (static_cast<float>(i - centre) + shift + second / weight) / texels;
        fetches[paired++] =
            alongY ? D3DXVECTOR4(0.0f, offset, weight, 0.0f) : D3DXVECTOR4(offset, 0.0f, weight, 0.0f);
        ++i;
    }
    fetched = paired;
    return true;
}

// Leaves out the texels at either end of the per-texel kernel that each carry less than `faintEnds` of
// its weight, working inwards until one carries more, and scales the rest to the same sum. A soft
// kernel's last texels each side add a percent of the picture for a fetch of their own.
void LeaveOutFaintEnds(float (&weights)[kMostTexels], float faintEnds)
{
    if (faintEnds <= 0.0f)
        return;
    float total = 0.0f;
    for (const float weight : weights)
        total += weight;
    if (!(total > 0.0f))
        return;
    const float least = faintEnds * total;
    int first = 0;
    int last = kMostTexels - 1;
    while (first <= last && weights[first] < least)
        ++first;
    while (last >= first && weights[last] < least)
        --last;
    if (first > last)
        return;
    float kept = 0.0f;
    for (int i = 0; i < kMostTexels; ++i)
    {
        if (i < first || i > last)
            weights[i] = 0.0f;
        kept += weights[i];
    }
    for (float& weight : weights)
        weight *= total / kept;
}

// The kernel over a picture summed per texel, its faint ends left out, and paired into linear fetches.
bool MergeAlongAxis(const D3DXVECTOR4* table, int taps, float texels, bool alongY, float faintEnds,
                    D3DXVECTOR4* fetches, int& fetched)
{
    float weights[kMostTexels] = {};
    if (!SumPerTexel(table, taps, texels, alongY, weights))
        return false;
    LeaveOutFaintEnds(weights, faintEnds);
    return PairTexels(weights, kMostTexels, kCentre, 0.0f, texels, alongY, fetches, fetched);
}

bool OnAxis(const D3DXVECTOR4* table, int taps, float texels, bool alongY)
{
    for (int k = 0; k < taps; ++k)
    {
        if (std::fabs((alongY ? table[k].x : table[k].y) * texels) > kOffAxis)
            return false;
    }
    return true;
}
} // namespace

int MergeBlurTaps(const D3DXVECTOR4* table, int taps, float width, float height, D3DXVECTOR4* fetches,
                  float faintEnds)
{
    const int n = std::clamp(taps, 0, kBlurSampleCount);
    int fetched = 0;
    for (const bool alongY : {false, true})
    {
        if (OnAxis(table, n, alongY ? width : height, alongY) &&
            MergeAlongAxis(table, n, alongY ? height : width, alongY, faintEnds, fetches, fetched))
            return fetched;
    }
    fetched = 0;
    const int side = n / 2;
    MergeRun(table, std::min(side + 1, n), width, height, fetches, fetched);
    MergeRun(table + side + 1, std::max(n - side - 1, 0), width, height, fetches, fetched);
    return fetched;
}

int MergeDownsampledBlurTaps(const D3DXVECTOR4* table, int taps, float width, float height,
                             D3DXVECTOR4* fetches, float faintEnds)
{
    const int n = std::clamp(taps, 0, kBlurSampleCount);
    float weights[kMostTexels] = {};
    if (!OnAxis(table, n, height, false) || !SumPerTexel(table, n, width, false, weights))
        return 0;
    LeaveOutFaintEnds(weights, faintEnds);
    // Each downsampled texel is the mean of two source texels; the pixel's middle lies between the
    // two under it, half a source texel from each.
    float wide[2 * kMostTexels] = {};
    for (int i = 0; i < kMostTexels; ++i)
        wide[2 * i] = wide[2 * i + 1] = weights[i] * 0.5f;
    int fetched = 0;
    if (!PairTexels(wide, 2 * kMostTexels, 2 * kCentre, -0.5f, 2.0f * width, false, fetches, fetched))
        return 0;
    return fetched;
}

void BlurTarget(CBaseEffect* effect, CScreenTarget* target, CScreenTarget* temporary, float scale,
                int dynamic, float sigma, float multiplier, int highQuality, float gain, float faintEnds)
{
    if (!effect || !target || !temporary)
        return;
    const int taps = highQuality ? 15 : 7;
    const char* technique = BlurTechnique(dynamic, highQuality);
    BlurPass(effect, technique, temporary, target, scale, 0.0f, sigma, multiplier, taps, gain, true,
             faintEnds);
    BlurPass(effect, technique, target, temporary, scale, kRightAngle, sigma, multiplier, taps, gain, true,
             faintEnds);
}

namespace
{
// What the downsample's own pass costs beside its one fetch a pixel, in fetches a pixel of the small
// target: it writes every pixel once more and is a batch of work of its own, which a software
// rasteriser finishes (its threads meeting at a barrier) before it takes the next.
constexpr int kPassInFetches = 2;

// The folded pass's fetches for a target of width x height (0 where folding costs more than the
// downsample's pass and the plain pass together, or cannot be done).
int FoldedBlurFetches(UINT width, UINT height, float scale, float sigma, float multiplier, int highQuality,
                      float faintEnds, D3DXVECTOR4* fetches)
{
    const int taps = highQuality ? 15 : 7;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    D3DXVECTOR4 table[kBlurSampleCount] = {};
    ComputeBlurWeights(w, h, scale, 0.0f, table, sigma, multiplier, taps);
    D3DXVECTOR4 plain[kBlurSampleCount] = {};
    const int folded = MergeDownsampledBlurTaps(table, taps, w, h, fetches, faintEnds);
    return folded <= 1 + kPassInFetches + MergeBlurTaps(table, taps, w, h, plain, faintEnds) ? folded : 0;
}
} // namespace

bool FoldsDownsampleIntoBlur(UINT width, UINT height, float scale, float sigma, float multiplier,
                             int highQuality, float faintEnds)
{
    D3DXVECTOR4 fetches[kBlurSampleCount] = {};
    return FoldedBlurFetches(width, height, scale, sigma, multiplier, highQuality, faintEnds, fetches) > 0;
}

void DownsampleAndBlurTarget(CBaseEffect* effect, CScreenTarget* target, CScreenTarget* temporary,
                             CScreenTarget* source, float scale, int dynamic, float sigma, float multiplier,
                             int highQuality, float faintEnds)
{
    if (!effect || !target || !temporary || !source)
        return;
    const UINT width = target->GetWidth();
    const UINT height = target->GetHeight();
    const bool twiceAsLarge = width > 0 && height > 0 && source->GetWidth() == 2 * width &&
                              source->GetHeight() == 2 * height && temporary->GetWidth() == width &&
                              temporary->GetHeight() == height;
    const int taps = highQuality ? 15 : 7;
    D3DXVECTOR4 fetches[kBlurSampleCount] = {};
    const int count = twiceAsLarge ? FoldedBlurFetches(width, height, scale, sigma, multiplier, highQuality,
                                                       faintEnds, fetches)
                                   : 0;
    if (count == 0)
    {
        DownsampleTarget4x4(effect, target, source, 1);
        BlurTarget(effect, target, temporary, scale, dynamic, sigma, multiplier, highQuality, 1.0f,
                   faintEnds);
        return;
    }
    // The longer loop where the merged fetches outnumber the short kernel's taps.
    DrawFetches(effect, temporary, source, fetches, count, 1.0f,
                BlurTechnique(dynamic, highQuality || count > 7 ? 1 : 0));
    BlurPass(effect, BlurTechnique(dynamic, highQuality), target, temporary, scale, kRightAngle, sigma,
             multiplier, taps, 1.0f, true, faintEnds);
}

void BlurTargetInto(CBaseEffect* effect, CScreenTarget* destination, CScreenTarget* source, float scale,
                    float angle, float sigma, float multiplier, float gain)
{
    if (!effect || !destination || !source)
        return;
    BlurPass(effect, BlurTechnique(0, 0), destination, source, scale, angle, sigma, multiplier, 7, gain);
}

void BlurTargetIntoByTaps(CBaseEffect* effect, const char* technique, CScreenTarget* destination,
                          CScreenTarget* source, float scale, float angle, float sigma, float multiplier,
                          float gain)
{
    if (!effect || !technique || !destination || !source)
        return;
    BlurPass(effect, technique, destination, source, scale, angle, sigma, multiplier, 7, gain, false);
}

void DownsampleTarget4x4(CBaseEffect* effect, CScreenTarget* target, CScreenTarget* source, int useShader)
{
    if (!target || !source)
        return;
    target->Begin(0);
    if (useShader && effect)
    {
        D3DXVECTOR4 table[kBlurSampleCount] = {};
        table[0] = D3DXVECTOR4(1.0f / static_cast<float>(target->GetWidth()),
                               1.0f / static_cast<float>(target->GetHeight()), 0.0f, 0.0f);
        effect->SetTechniqueByName("Downsample4x4");
        effect->SetVectorArray(effect->GetParameterByName("arrSampleWeightsOffsets"), table,
                               kBlurSampleCount);
        effect->SetTexture(effect->GetParameterByName("g_tex0"), source->GetColorTexture());
        DrawEffectFullScreen(effect);
    }
    else if (CGraphicsDevice* device = GetGraphicsDevice(); device && device->GetDeviceWrapper())
    {
        device->GetDeviceWrapper()->StretchRect(source->GetColorSurface(), nullptr, target->GetColorSurface(),
                                                nullptr, D3DTEXF_LINEAR);
    }
    target->End();
}

void DrawAlphaCircles(CBaseEffect* effect, CScreenTarget* target, const TAlphaCircles* pCircles)
{
    CGraphicsDevice* device = GetGraphicsDevice();
    if (!pCircles || !effect || !target || !device || !device->GetDeviceWrapper())
        return;
    D3DXVECTOR4 circles[4] = {};
    const int count = std::clamp(pCircles->nCount, 0, 4);
    for (int i = 0; i < count; ++i)
    {
        const D3DXVECTOR4& c = pCircles->circles[i];
        circles[i] = D3DXVECTOR4(c.x, c.y, c.z != 0.0f ? 1.0f / (c.z * c.z) : 0.0f, c.w);
    }
    target->Begin(0);
    effect->SetTechniqueByName("AlphaCircles");
    effect->SetInt(effect->GetParameterByName("g_iNumCircles"), count);
    effect->SetVectorArray(effect->GetParameterByName("g_arrvCircles"), circles, 4);
    CWGraphicsDevice* wrapper = device->GetDeviceWrapper();
    wrapper->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALPHA);
    DrawEffectFullScreen(effect);
    wrapper->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    target->End();
}
