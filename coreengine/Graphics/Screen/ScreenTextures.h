#pragma once

// Textures drawn over screen rectangles with a colour and a blend mode, texture sizes measured
// against the screen, and copies of the render target into textures.

#include "coreengine/Graphics/Screen/ScreenQuad.h"
#include "platform/d3d9/D3D9Interfaces.h"

class CWGraphicsTexture;

// Draws the texture times the colour over the rectangle (null: the whole viewport) with the blur
// effect's "PassThroughColor". With `blend` set, alpha blending is on with the given factors;
// otherwise off. The blend states are left as set. Nothing without a texture or the blur effect.
void DrawTexturePassThrough(CWGraphicsTexture* texture, int blend, const TScreenRect* pRect, D3DCOLOR colour,
                            DWORD sourceBlend, DWORD destinationBlend);
void DrawTextureBlended(CWGraphicsTexture* texture, const TScreenRect* pRect, D3DCOLOR colour,
                        DWORD sourceBlend, DWORD destinationBlend);

// Centred at (x, y) times the back-buffer size, at the texture's pixel size times back-buffer width /
// 720 and the factors; blending uses source alpha and its inverse.
void DrawTextureCentered(CWGraphicsTexture* texture, int blend, float x, float y, float widthFactor,
                         float heightFactor, D3DCOLOR colour);
void DrawTextureScaled(CWGraphicsTexture* texture, int blend, float x, float y, float scale, D3DCOLOR colour);

// The fraction of the screen's width (or height) the texture covers at that scale; 0 without one.
float TextureWidthOnScreen(CWGraphicsTexture* texture, float scale);
float TextureHeightOnScreen(CWGraphicsTexture* texture, float scale);

// Linear-filtered copy of render target 0 into the texture's top level.
void CopyBackBufferToTexture(CWGraphicsTexture* texture);
void CopyRenderTargetToTexture(CWGraphicsTexture* texture);

// Turns a 2D image of 32 slices of 32 x 32 texels side by side into a 32 x 32 x 32 volume texture
// saved as a DDS file (a development tool): 1, or 0 when either file cannot be handled.
int BuildVolumeLookupTexture(const char* sourceFile, const char* destinationFile);
