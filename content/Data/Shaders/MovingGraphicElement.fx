// A line object's picture or video frame, moved with the line by the scene.
//
// Technique 0 ("Image") draws the picture times the vertex colour and "ScaleColor"; "BinkTechnique"
// draws a video's current frame the same way. The caller's blend states hold.
// NOT_DRAWN_YET: the bodies' shadow ("BWTexture") over the picture, placed by "FrontLayerCorner",
// "FrontLayerSize", "UV_PaintScale" and "UV_PaintCenter", is bound but not composed yet.

texture BaseTexture;
texture BWTexture;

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
float3 FrontLayerCorner = {0, 0, 0};
float3 FrontLayerSize = {1, 1, 1};
float2 UV_PaintScale = {1, 1};
float2 UV_PaintCenter = {0, 0};

sampler Base = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique Image
{
    pass P0
    {
        VertexShader = ElementVertex;
        PixelShader = ElementPixel;
        CullMode = None;
    }
}

technique BinkTechnique
{
    pass P0
    {
        VertexShader = ElementVertex;
        PixelShader = ElementPixel;
        CullMode = None;
    }
}

vertexshader ElementVertex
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

pixelshader ElementPixel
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
