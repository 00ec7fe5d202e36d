// Every particle of the level drawn as an instanced quad: four corners in stream 0, one 64-byte record
// per instance in stream 1 (position and size, velocity and weight, axis and flags, life, age and
// owner, colour).
//
// The render states are the caller's (each particle type sets its pass's blend); the techniques choose
// the shape and the shading. "HeightMap" leaves each record's colour times its sprite's height and
// the height, so that the piled-up image holds the bodies' mean colour over their height.
// "Liquid_JellyImage" works out the jelly from that image ("BaseTexture") once per pixel of the part of
// the view the drops' and bodies' quads reach ("JellyRect") into the jelly image: where the height passes the edge there is jelly of the image's colour, with
// faces and clip-ons drawn into it, refracting the scene copy behind it ("Background") along the
// height's slope, lit from the top left and greyed by the flip effect ("BWTinter"); elsewhere it is
// left clear ("Liquid_JellyImageAtPixel" does the same reading the height image at the pixel itself,
// when the height image is the size of the target). "Liquid_FinalBlend" then blends that pixel of the jelly image ("JellyImage") at each
// pixel a drop's or body's quad covers, so overlapping quads blend the same jelly as often as they
// overlap, at the cost of one read each. "ClipOnHeighMap" draws the bombs''
// clip-ons into the height image over the bodies, their colours premultiplied by alpha for its
// destination-alpha blend. The confetti are flat square pieces turned in space by their spin axis and
// lit by how they face the light; the text glyphs are the rectangles of the digit sheet their records
// name; the streaks are stretched along their velocity; the sparkles are four-pointed twinkles. The
// other techniques draw the type's texture ("BaseTexture") times the record's colour on a quad around
// the record. Each technique of a square quad has a twin of the same name with "_Points" after it that
// draws the same squares as point sprites, one vertex a record straight from the records' stream
// ("PointScale" sizes them).

texture BaseTexture;
texture BallTexture;
texture Background;
texture MainLayer;
texture MainLayerNormal;
texture BWTexture;
texture JellyImage;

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
float4 JellyRect = {-1, -1, 1, 1};
float PointScale = 1;

sampler Base = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

// Read at pixel centres only: the value written there, unfiltered.
sampler Jelly = sampler_state
{
    Texture = <JellyImage>;
    MinFilter = Point;
    MagFilter = Point;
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

// Every pixel of the rectangle "JellyRect" (clip space: left, bottom, right, top) is written as it
// stands, clear where there is no jelly: the caller turns blending off and needs no clear first.
technique Liquid_JellyImage
{
    pass P0
    {
        VertexShader = ViewVertex;
        PixelShader = JellyShading, HeightJellyPixel;
        CullMode = None;
    }
}

// The same jelly read from the height image at this very pixel and whole pixels from it, unfiltered:
// for a height image the size of the target, drawn with the same view.
technique Liquid_JellyImageAtPixel
{
    pass P0
    {
        VertexShader = ViewVertex;
        PixelShader = JellyShading, HeightJellyAtPixel;
        CullMode = None;
    }
}

technique Liquid_FinalBlend
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = JellyImagePixel;
        CullMode = None;
    }
}

technique Liquid_FinalBlend_Points
{
    pass P0
    {
        VertexShader = PointVertex;
        PixelShader = JellyImagePixel;
        CullMode = None;
    }
}

technique ShadowMap
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = QuadUv, SpritePixel;
        CullMode = None;
    }
}

technique ShadowMap_Points
{
    pass P0
    {
        VertexShader = PointVertex;
        PixelShader = PointUv, SpritePixel;
        CullMode = None;
    }
}

technique PaintMap
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = QuadUv, SpritePixel;
        CullMode = None;
    }
}

technique PaintMap_Points
{
    pass P0
    {
        VertexShader = PointVertex;
        PixelShader = PointUv, SpritePixel;
        CullMode = None;
    }
}

technique HeightMap
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = QuadUv, HeightSpritePixel;
        CullMode = None;
    }
}

technique HeightMap_Points
{
    pass P0
    {
        VertexShader = PointVertex;
        PixelShader = PointUv, HeightSpritePixel;
        CullMode = None;
    }
}

technique Standard
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = QuadUv, SpritePixel;
        CullMode = None;
    }
}

technique Standard_Points
{
    pass P0
    {
        VertexShader = PointVertex;
        PixelShader = PointUv, SpritePixel;
        CullMode = None;
    }
}

technique PostScene_Standard
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = QuadUv, SpritePixel;
        CullMode = None;
    }
}

technique PostScene_Standard_Points
{
    pass P0
    {
        VertexShader = PointVertex;
        PixelShader = PointUv, SpritePixel;
        CullMode = None;
    }
}

technique GlowMap
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = QuadUv, SpritePixel;
        CullMode = None;
    }
}

technique GlowMap_Points
{
    pass P0
    {
        VertexShader = PointVertex;
        PixelShader = PointUv, SpritePixel;
        CullMode = None;
    }
}

technique Streaks_Glow
{
    pass P0
    {
        VertexShader = StreakVertex;
        PixelShader = QuadUv, SpritePixel;
        CullMode = None;
    }
}

technique Streaks_Standard
{
    pass P0
    {
        VertexShader = StreakVertex;
        PixelShader = QuadUv, SpritePixel;
        CullMode = None;
    }
}

technique ClipOnGlow
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = QuadUv, SpritePixel;
        CullMode = None;
    }
}

technique ClipOnGlow_Points
{
    pass P0
    {
        VertexShader = PointVertex;
        PixelShader = PointUv, SpritePixel;
        CullMode = None;
    }
}

technique ClipOnHeighMap
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = QuadUv, PremultipliedSpritePixel;
        CullMode = None;
    }
}

technique ClipOnHeighMap_Points
{
    pass P0
    {
        VertexShader = PointVertex;
        PixelShader = PointUv, PremultipliedSpritePixel;
        CullMode = None;
    }
}

technique ConfettiGlow
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = QuadUv, FaintSpritePixel;
        CullMode = None;
    }
}

technique ConfettiGlow_Points
{
    pass P0
    {
        VertexShader = PointVertex;
        PixelShader = PointUv, FaintSpritePixel;
        CullMode = None;
    }
}

technique ConfettiStandard
{
    pass P0
    {
        VertexShader = ConfettiVertex;
        PixelShader = PaperPixel;
        CullMode = None;
    }
}

technique Liquid_GlowPass
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = QuadUv, SpritePixel;
        CullMode = None;
    }
}

technique Liquid_GlowPass_Points
{
    pass P0
    {
        VertexShader = PointVertex;
        PixelShader = PointUv, SpritePixel;
        CullMode = None;
    }
}

technique TextStandard_Back
{
    pass P0
    {
        VertexShader = GlyphVertex;
        PixelShader = QuadUv, SpritePixel;
        CullMode = None;
    }
}

technique TextStandard_Front
{
    pass P0
    {
        VertexShader = GlyphVertex;
        PixelShader = QuadUv, SpritePixel;
        CullMode = None;
    }
}

technique SparkleGlow
{
    pass P0
    {
        VertexShader = QuadVertex;
        PixelShader = QuadUv, SparklePixel;
        CullMode = None;
    }
}

technique SparkleGlow_Points
{
    pass P0
    {
        VertexShader = PointVertex;
        PixelShader = PointUv, SparklePixel;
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

// The same square as QuadVertex as one point sprite: the square's side in pixels is its size times
// "PointScale" (four times the pixels a unit of the world spans at w = 1) over w. The quad's texture
// runs from its corner towards -x, -y of the world to +x, +y; the sprite's coordinates from its
// top-left corner on screen: "vSpriteAxes" turns the one into the other.
vertexshader PointVertex
%{
layout(location = D3D9_TEXCOORD1) in vec4 posSize;
layout(location = D3D9_COLOR0) in vec4 colour;
uniform mat4 WorldViewProj;
uniform float PointScale;
out vec4 vColour;
flat out vec2 vSpriteAxes;
void main()
{
    gl_Position = WorldViewProj * vec4(posSize.xyz, 1.0);
    gl_PointSize = abs(posSize.w) * PointScale / gl_Position.w;
    vColour = colour;
    vSpriteAxes = sign(posSize.w) * sign(vec2(WorldViewProj[0][0], -WorldViewProj[1][1]));
}
%}

// Where a sprite pixel reads its texture: across the quad's corners, or across the point sprite.
glsl QuadUv
%{
in vec2 vUv;
vec2 SpriteUv()
{
    return vUv;
}
%}

glsl PointUv
%{
flat in vec2 vSpriteAxes;
vec2 SpriteUv()
{
    return 0.5 + (D3D9_SPRITECOORD - 0.5) * vSpriteAxes;
}
%}

// Rectangles of the view: the corners of stream 0 stretched over "JellyRect" in clip space (from
// (0, 0) to (1, 1) they are clip-space points already).
vertexshader ViewVertex
%{
layout(location = D3D9_POSITION0) in vec2 corner;
uniform vec4 JellyRect;
void main()
{
    gl_Position = vec4(mix(JellyRect.xy, JellyRect.zw, corner), 0.5, 1.0);
}
%}

pixelshader JellyImagePixel
%{
uniform sampler2D Jelly;
void main()
{
    // The jelly image is the screen's size and was drawn with the same view, so this pixel's jelly
    // lies at this pixel of it: read as it stands, without working out a texture coordinate.
    vec4 jelly = texelFetch(Jelly, ivec2(D3D9_VPOS), 0);
    if (jelly.a <= 0.0)
        discard;
    d3d9_FragColor = jelly;
}
%}

// The jelly of one pixel from its height, the slope of the height about it and the scene behind it;
// the callers read the height their own way.
glsl JellyShading
%{
const vec3 kJellyLight = vec3(-0.36, -0.48, 0.8);
const float kJellyEdgeLow = 0.15;
const float kJellyEdgeHigh = 0.3;
const float kJellyRefraction = 0.025;
// Pixels between the pixel and each height read for the slope.
float JellySlopeReach(float uvStep)
{
    return max(uvStep, 0.05) * 10.0;
}
vec4 JellyOf(vec4 height, float body, vec2 slope, sampler2D behindImage, float bwTinter, vec4 scaleColor)
{
    vec2 screen = (D3D9_VPOS + 0.5) / max(vec2(textureSize(behindImage, 0)), vec2(1.0));
    vec3 normal = normalize(vec3(-slope, 0.35));
    vec3 colour = clamp(height.rgb / max(height.a, 0.001), 0.0, 1.0);
    vec3 behind = texture(behindImage, screen + normal.xy * kJellyRefraction).rgb;
    float diffuse = clamp(dot(normal, normalize(kJellyLight)), 0.0, 1.0);
    vec3 halfway = normalize(normalize(kJellyLight) + vec3(0.0, 0.0, 1.0));
    // The 24th power by squaring: a software rasteriser's pow is a logarithm and an exponential.
    float h = clamp(dot(normal, halfway), 0.0, 1.0);
    float h2 = h * h;
    float h8 = h2 * h2 * h2 * h2;
    float highlight = h8 * h8 * h8;
    vec3 jelly = mix(behind, colour, 0.7) * (0.55 + 0.5 * diffuse) + vec3(highlight * 0.45);
    float grey = dot(jelly, vec3(0.299, 0.587, 0.114));
    jelly = mix(jelly, vec3(grey), clamp(bwTinter, 0.0, 1.0));
    return vec4(clamp(jelly, 0.0, 1.0) * scaleColor.rgb, body * scaleColor.a);
}
%}

pixelshader HeightJellyPixel
%{
uniform sampler2D Base;
uniform sampler2D Behind;
uniform vec4 ScaleColor;
uniform float UVStep;
uniform float BWTinter;
void main()
{
    // The height image holds the frame at its own size (without the screen's bars); the scene copy
    // behind the jelly is the screen's size.
    vec2 pixel = 1.0 / max(vec2(textureSize(Base, 0)), vec2(1.0));
    vec2 here = D3D9_VIEWPORT_UV;
    vec4 height = texture(Base, here);
    float body = smoothstep(kJellyEdgeLow, kJellyEdgeHigh, height.a);
    if (body <= 0.0)
    {
        d3d9_FragColor = vec4(0.0);
        return;
    }
    float reach = JellySlopeReach(UVStep);
    vec2 dx = vec2(pixel.x * reach, 0.0);
    vec2 dy = vec2(0.0, pixel.y * reach);
    vec2 slope = vec2(texture(Base, here + dx).a - texture(Base, here - dx).a,
                      texture(Base, here + dy).a - texture(Base, here - dy).a);
    d3d9_FragColor = JellyOf(height, body, slope, Behind, BWTinter, ScaleColor);
}
%}

pixelshader HeightJellyAtPixel
%{
uniform sampler2D Base;
uniform sampler2D Behind;
uniform vec4 ScaleColor;
uniform float UVStep;
uniform float BWTinter;
void main()
{
    // Read where the filtered reads land when the images line up: at texel centres, where filtering
    // gives the texel itself, at a fraction of the cost (the height image has 16 bits a channel).
    ivec2 last = textureSize(Base, 0) - ivec2(1);
    ivec2 here = ivec2(D3D9_VPOS);
    vec4 height = texelFetch(Base, here, 0);
    float body = smoothstep(kJellyEdgeLow, kJellyEdgeHigh, height.a);
    if (body <= 0.0)
    {
        d3d9_FragColor = vec4(0.0);
        return;
    }
    int reach = int(round(JellySlopeReach(UVStep)));
    ivec2 dx = ivec2(reach, 0);
    ivec2 dy = ivec2(0, reach);
    vec2 slope = vec2(texelFetch(Base, min(here + dx, last), 0).a - texelFetch(Base, max(here - dx, ivec2(0)), 0).a,
                      texelFetch(Base, min(here + dy, last), 0).a - texelFetch(Base, max(here - dy, ivec2(0)), 0).a);
    d3d9_FragColor = JellyOf(height, body, slope, Behind, BWTinter, ScaleColor);
}
%}

pixelshader HeightSpritePixel
%{
uniform sampler2D Base;
in vec4 vColour;
void main()
{
    // Colour times height: the height passes pile the sprites up under one another, so the image's
    // colour over its height is the mean colour of the bodies there.
    float height = texture(Base, SpriteUv()).a * vColour.a;
    d3d9_FragColor = vec4(vColour.rgb * height, height);
}
%}

pixelshader PremultipliedSpritePixel
%{
uniform sampler2D Base;
in vec4 vColour;
void main()
{
    vec4 picture = texture(Base, SpriteUv()) * vColour;
    d3d9_FragColor = vec4(picture.rgb * picture.a, picture.a);
}
%}

pixelshader SpritePixel
%{
uniform sampler2D Base;
in vec4 vColour;
void main()
{
    d3d9_FragColor = texture(Base, SpriteUv()) * vColour;
}
%}

vertexshader ConfettiVertex
%{
layout(location = D3D9_POSITION0) in vec2 corner;
layout(location = D3D9_TEXCOORD1) in vec4 posSize;
layout(location = D3D9_TEXCOORD3) in vec4 axisFlags;
layout(location = D3D9_COLOR0) in vec4 colour;
uniform mat4 WorldViewProj;
out vec4 vColour;
out vec2 vUv;
out float vFacing;
const vec3 kLight = vec3(-0.36, 0.48, 0.8);
void main()
{
    // The piece lies square to its spin axis: two edges across the axis span it.
    vec3 n = dot(axisFlags.xyz, axisFlags.xyz) > 0.0 ? normalize(axisFlags.xyz) : vec3(0.0, 0.0, 1.0);
    vec3 across = abs(n.z) < 0.9 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 t = normalize(cross(n, across));
    vec3 b = cross(n, t);
    vec2 c = (corner * 2.0 - 1.0) * posSize.w;
    gl_Position = WorldViewProj * vec4(posSize.xyz + t * c.x + b * c.y, 1.0);
    vColour = colour;
    vUv = corner;
    // Paper shows a lit face whichever way it is turned.
    vFacing = abs(dot(n, normalize(kLight)));
}
%}

vertexshader GlyphVertex
%{
layout(location = D3D9_POSITION0) in vec2 corner;
layout(location = D3D9_TEXCOORD1) in vec4 posSize;
layout(location = D3D9_TEXCOORD2) in vec4 velWeight;
layout(location = D3D9_TEXCOORD3) in vec4 axisFlags;
layout(location = D3D9_COLOR0) in vec4 colour;
uniform mat4 WorldViewProj;
out vec4 vColour;
out vec2 vUv;
void main()
{
    // From the glyph's lower left corner: its width ratio (velocity z) times its height (the size)
    // across, its height up. The sheet rectangle runs from (axis x, axis y) to (axis z, weight), y down.
    vec2 extent = vec2(velWeight.z * posSize.w, posSize.w);
    gl_Position = WorldViewProj * vec4(posSize.xy + corner * extent, posSize.z, 1.0);
    vColour = colour;
    vUv = vec2(mix(axisFlags.x, axisFlags.z, corner.x), mix(velWeight.w, axisFlags.y, corner.y));
}
%}

vertexshader StreakVertex
%{
layout(location = D3D9_POSITION0) in vec2 corner;
layout(location = D3D9_TEXCOORD1) in vec4 posSize;
layout(location = D3D9_TEXCOORD2) in vec4 velWeight;
layout(location = D3D9_COLOR0) in vec4 colour;
uniform mat4 WorldViewProj;
out vec4 vColour;
out vec2 vUv;
const float kStretch = 0.05;
void main()
{
    // Long along the velocity (a twentieth of a second of it, never shorter than the size), as wide
    // as the size across it.
    float speed = length(velWeight.xy);
    vec2 along = speed > 0.0 ? velWeight.xy / speed : vec2(1.0, 0.0);
    vec2 across = vec2(-along.y, along.x);
    float stretch = max(posSize.w, speed * kStretch);
    vec2 c = corner * 2.0 - 1.0;
    vec2 offset = along * c.x * stretch + across * c.y * posSize.w * 0.5;
    gl_Position = WorldViewProj * vec4(posSize.xy + offset, posSize.z, 1.0);
    vColour = colour;
    vUv = corner;
}
%}

pixelshader PaperPixel
%{
in vec4 vColour;
in vec2 vUv;
in float vFacing;
void main()
{
    float light = 0.45 + 0.55 * vFacing;
    d3d9_FragColor = vec4(vColour.rgb * light, vColour.a);
}
%}

pixelshader FaintSpritePixel
%{
uniform sampler2D Base;
in vec4 vColour;
void main()
{
    vec4 c = texture(Base, SpriteUv()) * vColour;
    d3d9_FragColor = vec4(c.rgb, c.a * 0.35);
}
%}

pixelshader SparklePixel
%{
in vec4 vColour;
void main()
{
    // A bright core with four thin rays.
    vec2 p = abs(SpriteUv() * 2.0 - 1.0);
    float core = max(0.0, 1.0 - length(p) * 2.5);
    float rays = max(max(0.0, 1.0 - p.x * 12.0) * (1.0 - p.y), max(0.0, 1.0 - p.y * 12.0) * (1.0 - p.x));
    d3d9_FragColor = vec4(vColour.rgb, vColour.a * clamp(core + rays, 0.0, 1.0));
}
%}
