// The main layer of a level with depth, drawn as a fine grid over the layer: the level's picture
// ("BaseTexture") lit by its normal map ("NormalMap"), with the bodies' paint ("PaintTexture") on its
// opaque parts and their shadow ("BWTexture") darkening it, both read at the pixel's own place on the
// frame, times "ScaleColor". It writes the picture's view depth into a second render target when one
// is bound (red: the depth, alpha: the picture's cover), so that later passes know how far back the
// level is at each pixel. The scene draws its jelly with this grid under the liquid's effect.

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

// The level's pictures come with their mip chains: where the camera shows a picture at under 0.7 of
// its size (a small window, a wide view) the level nearest the screen's size is read, not the top
// level strided through. At 1280 x 720 the level's picture shows at 0.75 of its size: the top level.
sampler Base = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Point;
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

sampler Paint = sampler_state
{
    Texture = <PaintTexture>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler Normals = sampler_state
{
    Texture = <NormalMap>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Point;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique MainLayer_Depth
{
    pass P0
    {
        VertexShader = DepthVertex;
        PixelShader = DepthPixel;
        CullMode = None;
    }
}

vertexshader DepthVertex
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

pixelshader DepthPixel
%{
uniform sampler2D Base;
uniform sampler2D Shadow;
uniform sampler2D Paint;
uniform sampler2D Normals;
uniform vec4 ScaleColor;
in vec4 vColour;
in vec2 vUv;
in float vDepth;
layout(location = 1) out vec4 depthOut;
const vec3 kLight = vec3(-0.36, -0.48, 0.8);
const vec2 kShadowOffset = vec2(6.0, 8.0);
void main()
{
    vec4 picture = texture(Base, vUv) * vColour;
    vec3 normal = texture(Normals, vUv).xyz * 2.0 - 1.0;
    float light = 1.0 + 0.45 * (dot(normal, kLight) - kLight.z);
    // The paint and shadow images hold the frame at their own sizes, without the screen's bars.
    vec2 frame = max(vec2(textureSize(Paint, 0)), vec2(1.0));
    vec2 here = D3D9_VIEWPORT_UV;
    vec4 paint = texture(Paint, here);
    vec3 bw = texture(Shadow, here - kShadowOffset / frame).rgb;
    float shadow = clamp(max(bw.r, max(bw.g, bw.b)), 0.0, 1.0);
    vec3 colour = picture.rgb * clamp(light, 0.0, 2.0);
    colour = mix(colour, paint.rgb, clamp(paint.a, 0.0, 1.0) * 0.75);
    colour *= 1.0 - 0.35 * shadow;
    d3d9_FragColor = vec4(colour, picture.a) * ScaleColor;
    depthOut = vec4(vDepth, 0.0, 0.0, picture.a);
}
%}
