// The jelly of the bodies, drawn from the height map over the level: the grid or quad it is drawn
// with only decides where it may appear. Each pixel reads the height image ("BaseTexture") at its own
// place on the frame: where the bodies left height there is jelly, its colour the height image's
// colour, its surface normal from the height's slope "UVStep" apart (in tenths of a
// pixel). The jelly refracts the scene copy behind it ("Background") along that normal, is lit from
// the top left with a highlight towards the camera ("CamPos"), and goes grey with the flip effect
// ("BWTinter"). With "UseDepthJelly" set it lies inside a level with depth and takes the light of the
// level's normal map ("MainLayerNormal", placed by "FrontLayerCorner" and "FrontLayerSize"). Soft
// edges: the jelly fades in over low heights, so neighbouring blobs run together. "ScaleColor" is the
// scene's brightness. "Resolution" (half a pixel of the frame) is kept for effects that need it;
// "MainLayer", "BWTexture" and "PaintTexture" are bound for the same reason. "SM3TechniqueAtPixel" is
// "SM3Technique" for a height image the size of the viewport: it reads the image unfiltered.

texture BaseTexture;
texture Background;
texture MainLayer;
texture MainLayerNormal;
texture BWTexture;
texture PaintTexture;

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

sampler Height = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler Behind = sampler_state
{
    Texture = <Background>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler LevelNormals = sampler_state
{
    Texture = <MainLayerNormal>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique SM3Technique
{
    pass P0
    {
        VertexShader = LiquidVertex;
        PixelShader = LiquidShading, LiquidPixel;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaTestEnable = false;
        AlphaBlendEnable = true;
        SeparateAlphaBlendEnable = false;
        BlendOp = Add;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}

// The same jelly with the height image read at this very pixel and whole pixels from it, unfiltered:
// for a height image the size of the viewport it is drawn through.
technique SM3TechniqueAtPixel
{
    pass P0
    {
        VertexShader = LiquidVertex;
        PixelShader = LiquidShading, LiquidAtPixel;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaTestEnable = false;
        AlphaBlendEnable = true;
        SeparateAlphaBlendEnable = false;
        BlendOp = Add;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}

vertexshader LiquidVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_COLOR0) in vec4 colour;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform mat4 WorldViewProj;
uniform mat4 World;
out vec3 vWorld;
void main()
{
    gl_Position = WorldViewProj * vec4(position, 1.0);
    vWorld = (World * vec4(position, 1.0)).xyz;
}
%}

// The jelly's colour from the height at the pixel and its slope; both readers below share it.
glsl LiquidShading
%{
uniform sampler2D Behind;
uniform sampler2D LevelNormals;
uniform vec4 ScaleColor;
uniform vec3 CamPos;
uniform vec3 FrontLayerCorner;
uniform vec3 FrontLayerSize;
uniform float UVStep;
uniform float UseDepthJelly;
uniform float BWTinter;
in vec3 vWorld;
const vec3 kLight = vec3(-0.36, -0.48, 0.8);
const float kEdgeLow = 0.15;
const float kEdgeHigh = 0.3;
const float kRefraction = 0.025;
// Pixels between the pixel and each height read for the slope.
float SlopeReach()
{
    return max(UVStep, 0.05) * 10.0;
}
vec4 LiquidOf(vec4 height, float body, vec2 slope)
{
    // The scene copy behind the jelly is the screen's size.
    vec2 screen = (D3D9_VPOS + 0.5) / max(vec2(textureSize(Behind, 0)), vec2(1.0));
    vec3 normal = normalize(vec3(-slope, 0.35));
    if (UseDepthJelly > 0.5)
    {
        vec2 levelUv = (vWorld.xy - FrontLayerCorner.xy) / max(FrontLayerSize.xy, vec2(1.0));
        vec3 level = texture(LevelNormals, vec2(levelUv.x, 1.0 - levelUv.y)).xyz * 2.0 - 1.0;
        normal = normalize(normal + 0.5 * level);
    }
    // The height pass piles each body's colour times its height under what is there, so the colour
    // over the height is the mean colour of the bodies at the pixel.
    vec3 colour = clamp(height.rgb / max(height.a, 0.001), 0.0, 1.0);
    vec3 behind = texture(Behind, screen + normal.xy * kRefraction).rgb;
    float diffuse = clamp(dot(normal, normalize(kLight)), 0.0, 1.0);
    vec3 toCamera = normalize(vec3(CamPos.xy - vWorld.xy, max(CamPos.z - vWorld.z, 1.0)));
    vec3 halfway = normalize(normalize(kLight) + vec3(0.0, 0.0, 1.0) + 0.25 * toCamera);
    float highlight = pow(clamp(dot(normal, halfway), 0.0, 1.0), 24.0);
    vec3 jelly = mix(behind, colour, 0.7) * (0.55 + 0.5 * diffuse) + vec3(highlight * 0.45);
    float grey = dot(jelly, vec3(0.299, 0.587, 0.114));
    jelly = mix(jelly, vec3(grey), clamp(BWTinter, 0.0, 1.0));
    return vec4(clamp(jelly, 0.0, 1.0) * ScaleColor.rgb, body * ScaleColor.a);
}
%}

pixelshader LiquidPixel
%{
uniform sampler2D Height;
float HeightAt(vec2 uv)
{
    return texture(Height, uv).a;
}
void main()
{
    // The height image holds the frame at its own size (without the screen's bars).
    vec2 pixel = 1.0 / max(vec2(textureSize(Height, 0)), vec2(1.0));
    vec2 here = D3D9_VIEWPORT_UV;
    vec4 height = texture(Height, here);
    float body = smoothstep(kEdgeLow, kEdgeHigh, height.a);
    if (body <= 0.0)
        discard;
    float reach = SlopeReach();
    vec2 dx = vec2(pixel.x * reach, 0.0);
    vec2 dy = vec2(0.0, pixel.y * reach);
    vec2 slope = vec2(HeightAt(here + dx) - HeightAt(here - dx), HeightAt(here + dy) - HeightAt(here - dy));
    d3d9_FragColor = LiquidOf(height, body, slope);
}
%}

pixelshader LiquidAtPixel
%{
uniform sampler2D Height;
void main()
{
    // Read where the filtered reads land when the image fills the viewport texel for pixel: at texel
    // centres, where filtering gives the texel itself, at a fraction of the cost (the height image
    // has 16 bits a channel).
    ivec2 size = textureSize(Height, 0);
    ivec2 last = size - ivec2(1);
    ivec2 here = clamp(ivec2(D3D9_VIEWPORT_UV * vec2(size)), ivec2(0), last);
    vec4 height = texelFetch(Height, here, 0);
    float body = smoothstep(kEdgeLow, kEdgeHigh, height.a);
    if (body <= 0.0)
        discard;
    int reach = int(round(SlopeReach()));
    ivec2 dx = ivec2(reach, 0);
    ivec2 dy = ivec2(0, reach);
    vec2 slope = vec2(texelFetch(Height, min(here + dx, last), 0).a - texelFetch(Height, max(here - dx, ivec2(0)), 0).a,
                      texelFetch(Height, min(here + dy, last), 0).a - texelFetch(Height, max(here - dy, ivec2(0)), 0).a);
    d3d9_FragColor = LiquidOf(height, body, slope);
}
%}
