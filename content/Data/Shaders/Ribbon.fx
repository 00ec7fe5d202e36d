// The confetti streamers: a strip of quads whose vertices carry position, normal and colour (its
// alpha fading towards the tail) and the grid's texture coordinates. "Standard" draws the paper lit
// from the top left on both sides, its soft edge from "BaseTexture" across the strip; "Glow" adds a
// faint copy of its colour into the glow target.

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

sampler Base = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique Standard
{
    pass P0
    {
        VertexShader = StripVertex;
        PixelShader = PaperPixel;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        ZEnable = true;
        ZWriteEnable = false;
    }
}

technique Glow
{
    pass P0
    {
        VertexShader = StripVertex;
        PixelShader = GlowPixel;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        ZEnable = false;
        ZWriteEnable = false;
    }
}

vertexshader StripVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_NORMAL0) in vec3 normal;
layout(location = D3D9_COLOR0) in vec4 colour;
layout(location = D3D9_TEXCOORD0) in vec2 uv;
uniform mat4 WorldViewProj;
out vec4 vColour;
out vec3 vNormal;
out vec2 vUv;
void main()
{
    gl_Position = WorldViewProj * vec4(position, 1.0);
    vColour = colour;
    vNormal = normal;
    vUv = uv;
}
%}

pixelshader PaperPixel
%{
uniform sampler2D Base;
in vec4 vColour;
in vec3 vNormal;
in vec2 vUv;
const vec3 kLight = vec3(-0.36, 0.48, 0.8);
void main()
{
    vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 0.0, 1.0);
    // Paper is lit on whichever side faces the light.
    float light = 0.55 + 0.45 * abs(dot(n, normalize(kLight)));
    // Soft across the strip (u runs from one edge to the other), full along it.
    float edge = texture(Base, vec2(vUv.x, 0.5)).a;
    float across = 1.0 - abs(vUv.x * 2.0 - 1.0);
    float soft = max(edge, smoothstep(0.0, 0.35, across));
    d3d9_FragColor = vec4(vColour.rgb * light, vColour.a * soft);
}
%}

pixelshader GlowPixel
%{
in vec4 vColour;
in vec2 vUv;
void main()
{
    float across = 1.0 - abs(vUv.x * 2.0 - 1.0);
    d3d9_FragColor = vec4(vColour.rgb, vColour.a * 0.35 * across);
}
%}
