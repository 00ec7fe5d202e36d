// The LED screens behind a stage. Each screen mesh is a grid of ScreenRes LEDs over its second
// texture coordinates (0..1 across the screen); every LED shows one texel of the content picture
// (BaseTexture) from the window that starts at ContentStart and spans ContentSize across the screen,
// its brightness mapped through the three tones (dark to LowTone, middle to MidTone, bright to
// HighTone) and shaped by the picture of one LED (L1).
//
// "Tones" makes a screen's LEDs, one texel each, into its tone target (Tones): a full-target quad whose
// texture coordinates run over the screen. The screens' techniques then fetch only at coordinates the
// vertices hand on (where shading runs on the CPU, a fetch at coordinates the pixel shader works out
// takes a much slower path).
//
// "LEDQuads" makes the LED picture's light (alpha times its brightest channel) into LEDQuads, each texel
// holding the light of its own texel of the picture and of its neighbours along x, y and both (wrapping
// round), so that "ScreensEdges" filters the picture with a single unfiltered fetch (a filtered fetch
// costs several times an unfiltered one where shading runs on the CPU). LEDTexel is (1 / width,
// 1 / height, width, height) of the LED picture.
//
// "GlowBlur" is one pass of the glow's Gaussian blur: arrSampleWeightsOffsets entries 0 to 6 are
// (offset x, offset y, weight, 0) in texture units, fetched from g_tex0 at coordinates the vertices
// work out.
//
// "GlowOver" fetches g_tex0 (the blurred glow) at the vertices' coordinates and nothing else; the
// caller blends it over the frame by its alpha.
//
// "Screens" draws them into the glow's target (blending off), each pixel's alpha the light of its LED;
// "ScreensEdges" blends them over the background, the LEDs' dark gaps dimmed and the screen's outer
// rim see-through.

texture BaseTexture;
texture L1;
texture Tones;
texture LEDQuads;
texture g_tex0;
float4 arrSampleWeightsOffsets[15];
float4 LowTone = {0, 0, 0, 1};
float4 MidTone = {0.5, 0.5, 0.5, 1};
float4 HighTone = {1, 1, 1, 1};
float4 ScreenRes = {1, 1, 0, 0};
float4 InvScreenRes = {1, 1, 0, 0};
float4 LEDTexel = {1, 1, 1, 1};
float4 ContentSize = {1, 1, 0, 0};
float4 ContentStart = {0, 0, 0, 0};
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

sampler Content = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Wrap;
};

// Repeated once a LED across the screen, one texel at a time: the glow's LEDs are drawn at half the
// frame's size and blurred, so their shape's nearest texel does; over the frame LEDQuads filters it.
sampler LEDNearest = sampler_state
{
    Texture = <L1>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Wrap;
};

sampler QuadsOf = sampler_state
{
    Texture = <LEDQuads>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Wrap;
};

sampler ToneOf = sampler_state
{
    Texture = <Tones>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler GlowSource = sampler_state
{
    Texture = <g_tex0>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique GlowBlur
{
    pass P0
    {
        VertexShader = GlowBlurVertex;
        PixelShader = GlowBlurPixel;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique GlowOver
{
    pass P0
    {
        VertexShader = GlowOverVertex;
        PixelShader = GlowOverPixel;
        AlphaTestEnable = false;
    }
}

technique Tones
{
    pass P0
    {
        VertexShader = ToneVertex;
        PixelShader = TonePixel;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique LEDQuads
{
    pass P0
    {
        VertexShader = QuadsVertex;
        PixelShader = QuadsPixel;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique Screens
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, OpaquePixel;
    }
}

technique ScreensEdges
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, EdgesPixel;
    }
}

vertexshader GlowBlurVertex
%{
layout(location = D3D9_POSITION0) in vec4 position;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform vec4 arrSampleWeightsOffsets[15];
out vec2 vTap0;
out vec2 vTap1;
out vec2 vTap2;
out vec2 vTap3;
out vec2 vTap4;
out vec2 vTap5;
out vec2 vTap6;
void main()
{
    gl_Position = position;
    vTap0 = texcoord + arrSampleWeightsOffsets[0].xy;
    vTap1 = texcoord + arrSampleWeightsOffsets[1].xy;
    vTap2 = texcoord + arrSampleWeightsOffsets[2].xy;
    vTap3 = texcoord + arrSampleWeightsOffsets[3].xy;
    vTap4 = texcoord + arrSampleWeightsOffsets[4].xy;
    vTap5 = texcoord + arrSampleWeightsOffsets[5].xy;
    vTap6 = texcoord + arrSampleWeightsOffsets[6].xy;
}
%}

pixelshader GlowBlurPixel
%{
uniform vec4 arrSampleWeightsOffsets[15];
uniform sampler2D GlowSource;
in vec2 vTap0;
in vec2 vTap1;
in vec2 vTap2;
in vec2 vTap3;
in vec2 vTap4;
in vec2 vTap5;
in vec2 vTap6;
void main()
{
    d3d9_FragColor = texture(GlowSource, vTap0) * arrSampleWeightsOffsets[0].z +
                     texture(GlowSource, vTap1) * arrSampleWeightsOffsets[1].z +
                     texture(GlowSource, vTap2) * arrSampleWeightsOffsets[2].z +
                     texture(GlowSource, vTap3) * arrSampleWeightsOffsets[3].z +
                     texture(GlowSource, vTap4) * arrSampleWeightsOffsets[4].z +
                     texture(GlowSource, vTap5) * arrSampleWeightsOffsets[5].z +
                     texture(GlowSource, vTap6) * arrSampleWeightsOffsets[6].z;
}
%}

vertexshader GlowOverVertex
%{
layout(location = D3D9_POSITION0) in vec4 position;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
out vec2 vGlow;
void main()
{
    gl_Position = position;
    vGlow = texcoord;
}
%}

pixelshader GlowOverPixel
%{
uniform sampler2D GlowSource;
in vec2 vGlow;
void main()
{
    d3d9_FragColor = texture(GlowSource, vGlow);
}
%}

vertexshader ToneVertex
%{
layout(location = D3D9_POSITION0) in vec4 position;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform vec4 ContentStart;
uniform vec4 ContentSize;
out vec2 vContent;
void main()
{
    gl_Position = position;
    vContent = ContentStart.xy + texcoord * ContentSize.xy;
}
%}

pixelshader TonePixel
%{
uniform sampler2D Content;
uniform vec4 LowTone;
uniform vec4 MidTone;
uniform vec4 HighTone;
in vec2 vContent;
void main()
{
    float level = dot(texture(Content, vContent).rgb, vec3(0.3, 0.59, 0.11));
    vec3 tone = level < 0.5 ? mix(LowTone.rgb, MidTone.rgb, level * 2.0)
                            : mix(MidTone.rgb, HighTone.rgb, level * 2.0 - 1.0);
    d3d9_FragColor = vec4(tone, 1.0);
}
%}

vertexshader QuadsVertex
%{
layout(location = D3D9_POSITION0) in vec4 position;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform vec4 LEDTexel;
out vec2 vAt;
out vec2 vRight;
out vec2 vBelow;
out vec2 vAcross;
void main()
{
    gl_Position = position;
    vAt = texcoord;
    vRight = texcoord + vec2(LEDTexel.x, 0.0);
    vBelow = texcoord + vec2(0.0, LEDTexel.y);
    vAcross = texcoord + LEDTexel.xy;
}
%}

pixelshader QuadsPixel
%{
uniform sampler2D LEDNearest;
in vec2 vAt;
in vec2 vRight;
in vec2 vBelow;
in vec2 vAcross;
float Lit(vec4 shape)
{
    return max(shape.a * max(max(shape.r, shape.g), shape.b), 0.0);
}
void main()
{
    d3d9_FragColor = vec4(Lit(texture(LEDNearest, vAt)), Lit(texture(LEDNearest, vRight)),
                          Lit(texture(LEDNearest, vBelow)), Lit(texture(LEDNearest, vAcross)));
}
%}

vertexshader ScreenVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_TEXCOORD1) in vec2 screenUv;
uniform mat4 WorldViewProj;
uniform vec4 ScreenRes;
uniform vec4 InvScreenRes;
uniform vec4 LEDTexel;
out vec2 vUv;
out vec2 vGrid;
out vec2 vQuad;
out vec4 vRim;
void main()
{
    gl_Position = WorldViewProj * vec4(position, 1.0);
    vUv = screenUv;
    vGrid = screenUv * ScreenRes.xy;
    // Half a texel of the LED picture back: the texel holding the four a filtered fetch would blend.
    vQuad = vGrid - 0.5 * LEDTexel.xy;
    // How many LEDs in from each side (left, top, right, bottom): linear over the screen, so worked
    // out here rather than divided per pixel.
    vec2 perLED = 1.0 / max(InvScreenRes.xy, vec2(1e-4));
    vRim = vec4(screenUv, 1.0 - screenUv) * perLED.xyxy;
}
%}

glsl Common
%{
uniform sampler2D ToneOf;
uniform sampler2D LEDNearest;
in vec2 vUv;
in vec2 vGrid;
in vec2 vQuad;

// The LED's colour (rgb) and how much of the cell it lights (a), its shape's nearest texel.
vec4 LEDLight()
{
    vec3 tone = texture(ToneOf, vUv).rgb;
    vec4 shape = texture(LEDNearest, vGrid);
    float lit = max(shape.a * max(max(shape.r, shape.g), shape.b), 0.0);
    return vec4(tone * lit, lit);
}
%}

pixelshader OpaquePixel
%{
void main()
{
    // The glow is laid over the frame by its alpha: only the LEDs' light carries any.
    vec4 light = LEDLight();
    d3d9_FragColor = vec4(light.rgb, light.a);
}
%}

pixelshader EdgesPixel
%{
uniform sampler2D QuadsOf;
uniform vec4 LEDTexel;
in vec4 vRim;
void main()
{
    // The LED picture filtered as a filtered fetch would: its four texels around the pixel, blended by
    // where the pixel lies between their middles.
    vec4 quad = texture(QuadsOf, vQuad);
    vec2 along = fract(vQuad * LEDTexel.zw);
    float lit = mix(mix(quad.r, quad.g, along.x), mix(quad.b, quad.a, along.x), along.y);
    vec4 light = vec4(texture(ToneOf, vUv).rgb * lit, lit);
    // The outermost LED of each side fades out.
    float edge = clamp(min(min(vRim.x, vRim.z), min(vRim.y, vRim.w)), 0.0, 1.0);
    d3d9_FragColor = vec4(light.rgb, max(light.a, 0.35) * edge);
}
%}
