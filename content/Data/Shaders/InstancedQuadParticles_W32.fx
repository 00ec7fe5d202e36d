// Every particle of the level drawn as an instanced quad: four corners in stream 0, one 64-byte record
// per instance in stream 1 (position and size, two rows of the type's data, life, age and owner, colour).
// The quad is centred on the record's position and reaches twice its size on each side, so that the
// soft edges of neighbouring blobs run together.
//
// The render states are the caller's (each particle type sets its pass's blend); the techniques only
// choose the shading. "Liquid_FinalBlend" draws the bodies' records as soft round blobs of their
// colour; the other techniques draw the type's texture ("BaseTexture") times the record's colour.
// NOT_DRAWN_YET: the liquid refraction of the final blend ("Background", "MainLayer",
// "MainLayerNormal", "BWTexture" and the height map in "BaseTexture") and the streaks' stretching
// along the velocity are bound but not used yet.

texture BaseTexture;
texture BallTexture;
texture Background;
texture MainLayer;
texture MainLayerNormal;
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
float2 Resolution = {0, 0};
float UVStep = 0.2;
float UseDepthJelly = 0;
float BWTinter = 0;

sampler Base = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique Liquid_FinalBlend
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = BlobPixel;
        CullMode = None;
    }
}

technique ShadowMap
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique PaintMap
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique HeightMap
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique Standard
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique PostScene_Standard
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique GlowMap
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique Streaks_Glow
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique Streaks_Standard
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique ClipOnGlow
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique ClipOnHeighMap
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique ConfettiGlow
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique ConfettiStandard
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique Liquid_GlowPass
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique TextStandard_Back
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique TextStandard_Front
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

technique SparkleGlow
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = SpritePixel;
        CullMode = None;
    }
}

vertexshader QuadVertex
%{
layout(location = D3D9_POSITION0) in vec2 corner;
layout(location = D3D9_TEXCOORD1) in vec4 posSize;
layout(location = D3D9_COLOR0) in vec4 colour;
uniform mat4 WorldViewProj;
out vec4 vColour;
out vec2 vUv;
void main()
{
    vec2 offset = (corner * 2.0 - 1.0) * posSize.w * 2.0;
    gl_Position = WorldViewProj * vec4(posSize.xy + offset, posSize.z, 1.0);
    vColour = colour;
    vUv = corner;
}
%}

pixelshader BlobPixel
%{
uniform vec4 ScaleColor;
in vec4 vColour;
in vec2 vUv;
void main()
{
    float r = length(vUv * 2.0 - 1.0);
    float soft = 1.0 - smoothstep(0.35, 1.0, r);
    d3d9_FragColor = vec4(vColour.rgb * ScaleColor.rgb, vColour.a * soft);
}
%}

pixelshader SpritePixel
%{
uniform sampler2D Base;
in vec4 vColour;
in vec2 vUv;
void main()
{
    d3d9_FragColor = texture(Base, vUv) * vColour;
}
%}
