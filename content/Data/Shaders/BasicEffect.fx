// The render objects' plain effect: a base texture times the vertex colour, placed by the object's
// world matrix and the camera's view and projection.
//
// Technique 0 ("Depth_MRT") blends by the texture's alpha and also writes the view-space depth into
// a second target when one is bound; technique 1 ("Background") draws the texture opaque; technique 2
// ("Blended") blends by the texture's alpha. These two write their colour to a second target as well
// (the scene copy the liquid refracts); the background writes it there with alpha 0, which covers
// nothing, so the copy's alpha holds only what is drawn over the background. All draw either winding,
// since layers built as full-screen quads face the other way.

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

technique Depth_MRT
{
    pass P0
    {
        VertexShader = ObjectVertex;
        PixelShader = BlendedPixel;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaTestEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}

technique Background
{
    pass P0
    {
        VertexShader = PlacedVertex;
        PixelShader = OpaquePixel;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaTestEnable = false;
        AlphaBlendEnable = false;
    }
}

technique Blended
{
    pass P0
    {
        VertexShader = PlacedVertex;
        PixelShader = ColourPixel;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaTestEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}

vertexshader ObjectVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_COLOR0) in vec4 colour;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform mat4 WorldViewProj;
uniform mat4 WorldView;
out vec4 vColour;
out vec2 vUv;
out float vDepth;
void main()
{
    gl_Position = WorldViewProj * vec4(position, 1.0);
    vColour = colour;
    vUv = texcoord;
    vDepth = (WorldView * vec4(position, 1.0)).z;
}
%}

// The same placement without the depth only Depth_MRT writes: draws of the other techniques set and
// upload one matrix, not two.
vertexshader PlacedVertex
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

pixelshader BlendedPixel
%{
uniform sampler2D Base;
in vec4 vColour;
in vec2 vUv;
in float vDepth;
layout(location = 1) out vec4 depthOut;
void main()
{
    d3d9_FragColor = texture(Base, vUv) * vColour;
    depthOut = vec4(vDepth, 0.0, 0.0, 1.0);
}
%}

pixelshader ColourPixel
%{
uniform sampler2D Base;
in vec4 vColour;
in vec2 vUv;
layout(location = 1) out vec4 sceneCopy;
void main()
{
    d3d9_FragColor = texture(Base, vUv) * vColour;
    sceneCopy = d3d9_FragColor;
}
%}

pixelshader OpaquePixel
%{
uniform sampler2D Base;
in vec4 vColour;
in vec2 vUv;
layout(location = 1) out vec4 sceneCopy;
void main()
{
    vec3 colour = texture(Base, vUv).rgb * vColour.rgb;
    d3d9_FragColor = vec4(colour, 1.0);
    sceneCopy = vec4(colour, 0.0);
}
%}
