// The level's front picture, drawn over the background as a full-screen layer of the scene.
//
// Technique 0 ("MainLayer") draws the picture times the vertex colour and the scene's brightness
// ("ScaleColor"); the caller's blend and alpha-test states hold. "GlowPass" adds the picture into the
// glow image at the strength the caller puts into ScaleColor's alpha; "fYellowGlow" tints it.
// NOT_DRAWN_YET: the bodies' shadow ("BWTexture"), paint ("PaintTexture") and the normal map's light
// are bound but not composed into the picture yet.

texture BaseTexture;
texture BWTexture;
texture PaintTexture;
texture NormalMap;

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
float fYellowGlow = 0;

sampler Base = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique MainLayer
{
    pass P0
    {
        VertexShader = LayerVertex;
        PixelShader = LayerPixel;
        CullMode = None;
    }
}

technique GlowPass
{
    pass P0
    {
        VertexShader = LayerVertex;
        PixelShader = GlowPixel;
        CullMode = None;
    }
}

vertexshader LayerVertex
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

pixelshader LayerPixel
%{
uniform sampler2D Base;
uniform vec4 ScaleColor;
in vec4 vColour;
in vec2 vUv;
void main()
{
    d3d9_FragColor = texture(Base, vUv) * vColour * ScaleColor;
}
%}

pixelshader GlowPixel
%{
uniform sampler2D Base;
uniform vec4 ScaleColor;
uniform float fYellowGlow;
in vec4 vColour;
in vec2 vUv;
void main()
{
    vec4 picture = texture(Base, vUv) * vColour * ScaleColor;
    picture.rgb = mix(picture.rgb, vec3(1.0, 0.9, 0.2) * picture.a, clamp(fYellowGlow, 0.0, 1.0));
    d3d9_FragColor = picture;
}
%}
