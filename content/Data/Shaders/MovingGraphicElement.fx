// A line object's picture or video frame, moved with the line by the scene.
//
// Technique 0 ("Image") draws the picture times the vertex colour and "ScaleColor"; "BinkTechnique"
// draws a video's current frame the same way, and both write their colour to a second target when
// one is bound (the scene copy the liquid refracts). The caller's blend states hold.
// The bodies' shadow ("BWTexture", a screen image of the frame's letterbox at half size) darkens
// the picture where it falls, read at the pixel's own place; "FrontLayerCorner", "FrontLayerSize",
// "UV_PaintScale" and "UV_PaintCenter" place the picture on the main layer for effects that read the
// layer's own images.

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

sampler Shadow = sampler_state
{
    Texture = <BWTexture>;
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
uniform sampler2D Shadow;
uniform vec4 ScaleColor;
in vec4 vColour;
in vec2 vUv;
layout(location = 1) out vec4 sceneCopy;
const vec2 kShadowOffset = vec2(3.0, 4.0);
void main()
{
    vec4 picture = texture(Base, vUv) * vColour;
    vec2 frame = max(vec2(textureSize(Shadow, 0)), vec2(1.0));
    // The shadow image holds the frame at half its size, without the screen's bars.
    vec3 bw = texture(Shadow, D3D9_VIEWPORT_UV + (0.25 - kShadowOffset) / frame).rgb;
    float shadow = clamp(max(bw.r, max(bw.g, bw.b)), 0.0, 1.0);
    picture.rgb *= 1.0 - 0.35 * shadow;
    d3d9_FragColor = picture * ScaleColor;
    sceneCopy = d3d9_FragColor;
}
%}
