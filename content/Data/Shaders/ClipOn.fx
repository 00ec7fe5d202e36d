// The bombs' clip-ons: quads of the clip-on bank ("BaseTexture") times the vertex colour. "Normal"
// draws them as pictures over the scene; "Liquid" draws them as part of the jelly, shaded a little
// darker towards their lower edge and faded by "ScaleColor"'s alpha like the bodies they sit on.
// Both blend by the picture's alpha. "Prop" draws a face's prop: a quad whose corners all lie at the
// origin, placed by the clip-on's rectangle ("ClipCenter", and the full-length axes "ClipDirX",
// "ClipDirY"), scaled about its centre by "vClipScale" and faded by "fAmount"; it is drawn into the
// bodies' height image by destination alpha, so its colour leaves premultiplied by its alpha.
// "PropBatch" draws many props sharing a picture at once: each quad carries its rectangle in its
// vertices (the centre as position, the full axis X in the normal, the full axis Y in the second
// texture coordinates), placed and shaded as "Prop" places and shades one.

texture BaseTexture;

float4x4 World = {1, 0, 0, 0,
                  0, 1, 0, 0,
                  0, 0, 1, 0,
                  0, 0, 0, 1};
float4x4 View = {1, 0, 0, 0,
                 0, 1, 0, 0,
                 0, 0, 1, 0,
                 0, 0, 0, 1};
float4x4 Projection = {1, 0, 0, 0,
                       0, 1, 0, 0,
                       0, 0, 1, 0,
                       0, 0, 0, 1};
float4x4 WorldViewProj = {1, 0, 0, 0,
                          0, 1, 0, 0,
                          0, 0, 1, 0,
                          0, 0, 0, 1};
float4x4 WorldView = {1, 0, 0, 0,
                      0, 1, 0, 0,
                      0, 0, 1, 0,
                      0, 0, 0, 1};
float3 CamPos = {0, 0, 0};
float4 ScaleColor = {1, 1, 1, 1};
float3 ClipCenter = {0, 0, 0};
float3 ClipDirX = {0, 0, 0};
float3 ClipDirY = {0, 0, 0};
float4 vClipScale = {1, 1, 1, 1};
float fAmount = 1;

sampler Bank = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique Prop
{
    pass P0
    {
        VertexShader = ClipQuadVertex;
        PixelShader = PropPixel;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}

technique PropBatch
{
    pass P0
    {
        VertexShader = PropBatchVertex;
        PixelShader = PropPixel;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}

technique Normal
{
    pass P0
    {
        VertexShader = ClipOnVertex;
        PixelShader = NormalPixel;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}

technique Liquid
{
    pass P0
    {
        VertexShader = ClipOnVertex;
        PixelShader = LiquidPixel;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}

vertexshader ClipOnVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_COLOR0) in vec4 colour;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform mat4 WorldViewProj;
out vec4 vColour;
out vec2 vUv;
void main()
{
    gl_Position = WorldViewProj * vec4(position, 1.0);
    vColour = colour;
    vUv = texcoord;
}
%}

pixelshader NormalPixel
%{
uniform sampler2D Bank;
in vec4 vColour;
in vec2 vUv;
void main()
{
    d3d9_FragColor = texture(Bank, vUv) * vColour;
}
%}

pixelshader LiquidPixel
%{
uniform sampler2D Bank;
uniform vec4 ScaleColor;
in vec4 vColour;
in vec2 vUv;
void main()
{
    vec4 picture = texture(Bank, vUv) * vColour;
    picture.rgb *= 1.0 - 0.25 * clamp(vUv.y, 0.0, 1.0);
    d3d9_FragColor = vec4(picture.rgb * ScaleColor.rgb, picture.a * ScaleColor.a);
}
%}

vertexshader ClipQuadVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform mat4 WorldViewProj;
uniform vec3 ClipCenter;
uniform vec3 ClipDirX;
uniform vec3 ClipDirY;
uniform vec4 vClipScale;
out vec2 vUv;
void main()
{
    // Texture (0, 0) is the rectangle's corner at -X/2, +Y/2: axis Y points out of the body, up the picture.
    vec3 at = ClipCenter + (texcoord.x - 0.5) * vClipScale.x * ClipDirX + (0.5 - texcoord.y) * vClipScale.y * ClipDirY;
    gl_Position = WorldViewProj * vec4(at + position, 1.0);
    vUv = texcoord;
}
%}

vertexshader PropBatchVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_NORMAL0) in vec3 normal;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
layout(location = D3D9_TEXCOORD1) in vec2 axisY;
uniform mat4 WorldViewProj;
uniform vec4 vClipScale;
out vec2 vUv;
void main()
{
    // The same sums as ClipQuadVertex, whose quad corners all lie at the origin.
    vec3 at = position + (texcoord.x - 0.5) * vClipScale.x * vec3(normal.xy, 0.0) +
              (0.5 - texcoord.y) * vClipScale.y * vec3(axisY, 0.0);
    gl_Position = WorldViewProj * vec4(at + vec3(0.0), 1.0);
    vUv = texcoord;
}
%}

pixelshader PropPixel
%{
uniform sampler2D Bank;
uniform float fAmount;
in vec2 vUv;
void main()
{
    vec4 picture = texture(Bank, vUv);
    float alpha = picture.a * fAmount;
    d3d9_FragColor = vec4(picture.rgb * alpha, alpha);
}
%}
