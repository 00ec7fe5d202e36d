#pragma once

// The screen-space passes of "ablur.fx": 4 x 4 downsampling, the separable Gaussian blur and the mask
// of soft alpha circles.

#include "coreengine/Graphics/Screen/ScreenTarget.h"
#include "platform/d3dx9/D3DXVector.h"

class CBaseEffect;

inline constexpr int kBlurSampleCount = 15;

// The effect "ablur.fx", asked once from the graphics device's cache and kept; null when it cannot be
// had. ReleaseBlurEffect gives the kept reference back; the device it came from calls it as it shuts
// down, before its effect cache goes.
CBaseEffect* GetBlurEffect();
void ReleaseBlurEffect();

// Fills taps (7 or 15) entries of the table with (offset x, offset y, weight, 0): offsets in texture
// units along `angle`, spanning the same width for both kernels, Gaussian weights of `sigma` scaled by
// `multiplier` and normalised to a sum of 1.
void ComputeBlurWeights(float width, float height, float scale, float angle, D3DXVECTOR4* table, float sigma,
                        float multiplier, int taps);

// The fetches that give the same sum as the table's `taps` entries over a source of width x height
// texels, when every pixel sits on a texel centre (a blur pass draws into a target of its source's size).
// Along x or y the kernel is summed per texel and each two neighbouring texels are one linear fetch, at
// the point between them that weights them as the kernel does (a kernel over n texels: (n + 1) / 2
// fetches). Along another angle the entries form two runs going out from the centre (0 .. taps/2 and
// taps/2 + 1 .. taps - 1), and the neighbours of a run that fall between the same two texels are fetched
// as one at their weighted middle. Writes (offset x, offset y, weight, 0) per fetch, at most
// kBlurSampleCount, and returns how many; a fetch's weight is never zero. Along x or y, the texels at
// either end of the per-texel kernel that each carry less than `faintEnds` of its weight are left out
// (from the outside in) and the rest scaled to the same sum: fewer fetches for a softer edge.
int MergeBlurTaps(const D3DXVECTOR4* table, int taps, float width, float height, D3DXVECTOR4* fetches,
                  float faintEnds = 0.0f);

// MergeBlurTaps for a kernel along x over a picture of width x height texels that is the 2 x 2 mean of a
// source twice its size, as DownsampleTarget4x4 makes it: fetches of the source, at each pixel of the
// small picture, that give what the kernel's taps give over the small picture. Returns how many, 0 when
// the kernel is not along x or takes more fetches than kBlurSampleCount. `faintEnds` as for
// MergeBlurTaps, on the kernel over the small picture.
int MergeDownsampledBlurTaps(const D3DXVECTOR4* table, int taps, float width, float height,
                             D3DXVECTOR4* fetches, float faintEnds = 0.0f);

// Blurs the target in place in two passes through the temporary target: along x into it, along y back.
// The kernel's weights sum to 1 whatever the multiplier, so the multiplier alone never brightens; `gain`
// scales every weight of both passes after that (1 keeps the picture's energy, 1.1 lifts each pass by a
// tenth). `faintEnds` leaves out the kernel's faint end texels where the passes merge their taps (see
// MergeBlurTaps).
void BlurTarget(CBaseEffect* effect, CScreenTarget* target, CScreenTarget* temporary, float scale,
                int dynamic, float sigma, float multiplier, int highQuality, float gain = 1.0f,
                float faintEnds = 0.0f);

// Whether the blur's pass along x over a width x height target that is the 2 x 2 mean of a source twice
// its size costs less reading that source straight (the downsample folded into it) than the
// downsample's pass and the pass over the downsampled picture together. The folded kernel spans twice
// as many texels: a wide kernel costs more folded. Where shading runs on the CPU the fetches are most
// of the cost, but a pass more is a batch the rasteriser finishes on its own, worth a couple of fetches
// a pixel of the small target.
bool FoldsDownsampleIntoBlur(UINT width, UINT height, float scale, float sigma, float multiplier,
                             int highQuality, float faintEnds = 0.0f);

// DownsampleTarget4x4 of the source into the target, then BlurTarget there, with the downsample folded
// into the blur's pass along x where the source is exactly twice the target's size (the temporary the
// target's) and FoldsDownsampleIntoBlur: that pass reads the source, so the picture comes out the same
// with one pass fewer.
void DownsampleAndBlurTarget(CBaseEffect* effect, CScreenTarget* target, CScreenTarget* temporary,
                             CScreenTarget* source, float scale, int dynamic, float sigma, float multiplier,
                             int highQuality, float faintEnds = 0.0f);

// One seven-tap pass of BlurTarget's kernel along `angle` (0 along x, a right angle along y), from the
// source into the destination. The destination may be smaller than the source, so that a wide blur
// also shrinks the picture it works on: the taps are spaced `scale` texels of the source apart and each
// destination pixel centres them on its own place in the source.
void BlurTargetInto(CBaseEffect* effect, CScreenTarget* destination, CScreenTarget* source, float scale,
                    float angle, float sigma, float multiplier, float gain = 1.0f);

// The same pass through the effect's own technique, which fetches the kernel's seven taps as they are
// (arrSampleWeightsOffsets entries 0 to 6 from g_tex0). Where shading runs on the CPU, a fetch at a
// coordinate the vertices hand on is much cheaper than one the pixel shader works out: a technique
// that adds the offsets per vertex fetches seven taps for less than the merged fetches cost.
void BlurTargetIntoByTaps(CBaseEffect* effect, const char* technique, CScreenTarget* destination,
                          CScreenTarget* source, float scale, float angle, float sigma, float multiplier,
                          float gain = 1.0f);

// Draws the source a quarter of its size into the target, with the shader or by a filtered copy.
void DownsampleTarget4x4(CBaseEffect* effect, CScreenTarget* target, CScreenTarget* source, int useShader);

// Up to four soft circles, each (centre x, centre y, radius, value) in texture units.
struct TAlphaCircles
{
    int nCount;
    D3DXVECTOR4 circles[4];
};

// Writes the circles into the target's alpha channel only. Nothing without a list.
void DrawAlphaCircles(CBaseEffect* effect, CScreenTarget* target, const TAlphaCircles* pCircles);
