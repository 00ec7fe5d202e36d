#pragma once

// Reads an effect file. The format is text, written by hand:
//
//   // Comments as in C, anywhere outside GLSL blocks. Keywords and names are case-sensitive;
//   // state names and state values are not.
//
//   float4 Color = {1, 1, 1, 1};      // a parameter: type, name, optional default, ';'
//   float4 Offsets[15];               // arrays: [n]; without a default every value is 0
//   float4x4 mat;                     // types: float float2 float3 float4 float4x4 int bool texture
//   int Count = 0;                    // a default has one value per component (braces may nest)
//   bool Enabled = true;
//   texture Source;                   // textures have no default
//
//   sampler SourceSampler = sampler_state
//   {
//       Texture = <Source>;           // the texture parameter it reads (declared above)
//       MinFilter = Linear;           // MinFilter MagFilter MipFilter: None Point Linear Anisotropic
//       AddressU = Clamp;             // AddressU/V/W: Wrap Mirror Clamp Border MirrorOnce; also
//   };                                // BorderColor MipMapLodBias MaxMipLevel MaxAnisotropy SRGBTexture
//
//   glsl Common                       // GLSL text shared by stages that name it
//   %{
//   ...
//   %}
//   vertexshader QuadVertex           // a vertex stage's own text; "pixelshader" for a pixel stage
//   %{
//   layout(location = D3D9_POSITION0) in vec4 position;
//   void main() { gl_Position = position; }
//   %}
//
//   technique Name
//   {
//       pass P0                       // the pass name may be left out
//       {
//           VertexShader = QuadVertex;          // blocks joined in order, one of them of the stage
//           PixelShader = Common, TintPixel;
//           AlphaBlendEnable = true;            // render states by name, with or without "D3DRS_"
//           SrcBlend = SrcAlpha;                // values by name, as numbers, or Red|Green|... masks
//       }
//   }
//
// GLSL blocks are GLSL 330 as D3D9GLExtras.h describes; the lines "%{" and "%}" stand alone. Their
// uniforms take their values from the parameter of the same name (of the matching type and array
// size) and their sampler uniforms ("uniform sampler2D SourceSampler;") from the sampler of that
// name; a uniform with neither is an error found when the effect is created. Shader blocks may
// follow the techniques that use them; everything else is declared before it is named.

#include "platform/d3dx9/Effect/EffectDescription.h"

#include <string>
#include <string_view>

namespace d3dxfx
{

// Parses the text into `out`; `prologue` (the "#define" lines of the caller's macros) goes before
// every stage. On failure returns false with the message "sourceName(line): error: text".
bool ParseEffect(std::string_view text, const std::string& sourceName, const std::string& prologue,
                 EffectDescription& out, std::string& message);

} // namespace d3dxfx
