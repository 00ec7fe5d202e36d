// The level's front picture, drawn over the background as a full-screen layer of the scene.
//
// Technique 0 ("MainLayer") draws the picture times the vertex colour and the scene's brightness
// ("ScaleColor"), lit by its normal map ("NormalMap", a flat map leaves the colours as they are), with
// the bodies' paint ("PaintTexture") on its opaque parts and their shadow ("BWTexture", cast a little
// down and right) darkening it. Paint and shadow are screen images of the same size and letterbox as
// the frame, so they are read at the pixel's own place. Technique 1 ("Tutorial") shows the round's
// tutorial picture ("TutorialTexture") in place of the level's. Both also write their colour to a
// second render target when one is bound (the scene copy the liquid refracts). "GlowPass" adds the
// picture into the glow image at the strength the caller puts into ScaleColor's alpha; "fYellowGlow"
// tints it. "FlatMainLayer" is "MainLayer" for a normal map of one value ("FlatNormal"), which it does
// not read. "MainLayerTop" and "FlatMainLayerTop" are their twins for a view that shows the picture at
// 0.74 of its size or more (the mip filter picks the top level from 0.71 up): they read that level
// without working out a level for every pixel. The caller's blend and alpha-test states hold.

texture BaseTexture;
texture BWTexture;
texture PaintTexture;
texture NormalMap;
texture TutorialTexture;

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
// The one texel of a flat normal map (0..1 per channel), read in its place by "FlatMainLayer".
float4 FlatNormal = {0.5, 0.5, 1, 1};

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

sampler Tutorial = sampler_state
{
    Texture = <TutorialTexture>;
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
        PixelShader = LayerShading, ChainPicture, LayerPixel;
        CullMode = None;
    }
}

technique Tutorial
{
    pass P0
    {
        VertexShader = LayerVertex;
        PixelShader = TutorialPixel;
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

technique FlatMainLayer
{
    pass P0
    {
        VertexShader = LayerVertex;
        PixelShader = LayerShading, ChainPicture, FlatLayerPixel;
        CullMode = None;
    }
}

technique MainLayerTop
{
    pass P0
    {
        VertexShader = LayerVertex;
        PixelShader = LayerShading, TopLevelPicture, LayerPixel;
        CullMode = None;
    }
}

technique FlatMainLayerTop
{
    pass P0
    {
        VertexShader = LayerVertex;
        PixelShader = LayerShading, TopLevelPicture, FlatLayerPixel;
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

// The front picture's shading, shared by the techniques that read the normal map and the one that is
// given its one normal.
glsl LayerShading
%{
uniform sampler2D Base;
uniform sampler2D Shadow;
uniform sampler2D Paint;
uniform vec4 ScaleColor;
in vec4 vColour;
in vec2 vUv;
layout(location = 1) out vec4 sceneCopy;
const vec3 kLight = vec3(-0.36, -0.48, 0.8);
const vec2 kShadowOffset = vec2(6.0, 8.0);
// Lit relative to a flat surface, so that a flat normal map keeps the picture's own colours.
float Light(vec3 normalTexel)
{
    vec3 normal = normalTexel * 2.0 - 1.0;
    return clamp(1.0 + 0.45 * (dot(normal, kLight) - kLight.z), 0.0, 2.0);
}
// The paint and shadow images hold the frame at their own sizes, without the screen's bars: both are
// read by the place within the viewport.
void Shade(vec4 picture, float light)
{
    vec2 frame = max(vec2(textureSize(Paint, 0)), vec2(1.0));
    vec2 here = D3D9_VIEWPORT_UV;
    vec4 paint = texture(Paint, here);
    vec3 bw = texture(Shadow, here - kShadowOffset / frame).rgb;
    float shadow = clamp(max(bw.r, max(bw.g, bw.b)), 0.0, 1.0);
    vec3 colour = picture.rgb * light;
    colour = mix(colour, paint.rgb, clamp(paint.a, 0.0, 1.0) * 0.75);
    colour *= 1.0 - 0.35 * shadow;
    d3d9_FragColor = vec4(colour, picture.a) * ScaleColor;
    sceneCopy = d3d9_FragColor;
}
%}

// The picture's texel at the pixel: from the level of its mip chain the view reads, or from its top
// level where the view is known to read that one.
glsl ChainPicture
%{
vec4 Picture()
{
    return texture(Base, vUv);
}
%}

glsl TopLevelPicture
%{
vec4 Picture()
{
    return textureLod(Base, vUv, 0.0);
}
%}

pixelshader LayerPixel
%{
uniform sampler2D Normals;
void main()
{
    vec4 picture = Picture() * vColour;
    // Where the alpha test throws the pixel away (the see-through parts of the picture), the rest of
    // its work is not done.
    if (D3D9_ALPHA_TEST_REJECTS(picture.a * ScaleColor.a))
        discard;
    Shade(picture, Light(texture(Normals, vUv).xyz));
}
%}

pixelshader FlatLayerPixel
%{
uniform vec4 FlatNormal;
void main()
{
    vec4 picture = Picture() * vColour;
    if (D3D9_ALPHA_TEST_REJECTS(picture.a * ScaleColor.a))
        discard;
    Shade(picture, Light(FlatNormal.xyz));
}
%}

pixelshader TutorialPixel
%{
uniform sampler2D Tutorial;
uniform vec4 ScaleColor;
in vec4 vColour;
in vec2 vUv;
layout(location = 1) out vec4 sceneCopy;
void main()
{
    d3d9_FragColor = texture(Tutorial, vUv) * vColour * ScaleColor;
    sceneCopy = d3d9_FragColor;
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
