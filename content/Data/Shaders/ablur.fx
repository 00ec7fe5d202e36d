// Screen-space helpers: 4 x 4 downsampling, separable Gaussian blurs, the soft alpha circles of
// the focus blur, textured copies with a colour, the focus-blur blend and the wide-line pass.
//
// Full-screen passes draw quads whose positions are already in clip space (x, y, z, w as four
// floats) with one texture coordinate pair; texture coordinates put (0, 0) at the top left.

// Blur: entry k is (offset x, offset y, weight, 0) in texture units. Downsample: entry 0 is
// (1 / target width, 1 / target height, 0, 0).
float4 arrSampleWeightsOffsets[15];
// How many of those entries a blur fetches (at most its kernel's taps).
int g_iBlurFetches = 15;

texture g_tex0;
texture g_tex1;
texture g_linetex;

// Focus circles: (centre x, centre y, 1 / radius squared, value) in texture units.
int g_iNumCircles = 0;
float4 g_arrvCircles[4];

float4 Color = {1, 1, 1, 1};
float g_fLerpAmount = 0;

// The wide lines' projection from viewport pixels to clip space.
float4x4 mat = {1, 0, 0, 0,
                0, 1, 0, 0,
                0, 0, 1, 0,
                0, 0, 0, 1};

sampler Source = sampler_state
{
    Texture = <g_tex0>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler Blurred = sampler_state
{
    Texture = <g_tex1>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler LineFalloff = sampler_state
{
    Texture = <g_linetex>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique Downsample4x4
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = Downsample4x4Pixel;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique BlurGeneric
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = BlurTaps, BlurGeneric7;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique BlurGenericHQ
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = BlurTaps, BlurGeneric15;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique BlurDynamic
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = BlurTaps, BlurDynamic7;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique BlurDynamicHQ
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = BlurTaps, BlurDynamic15;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

// The merged kernels of 2 to 8 fetches: the vertices put each fetch's coordinates, so no fetch waits
// on arithmetic per pixel (where shading runs on the CPU, such a fetch takes a slower path).
technique BlurFetches2
{
    pass P0
    {
        VertexShader = Fetches2, FetchesVertex;
        PixelShader = Fetches2, FetchesPixel;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique BlurFetches3
{
    pass P0
    {
        VertexShader = Fetches3, FetchesVertex;
        PixelShader = Fetches3, FetchesPixel;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique BlurFetches4
{
    pass P0
    {
        VertexShader = Fetches4, FetchesVertex;
        PixelShader = Fetches4, FetchesPixel;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique BlurFetches5
{
    pass P0
    {
        VertexShader = Fetches5, FetchesVertex;
        PixelShader = Fetches5, FetchesPixel;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique BlurFetches6
{
    pass P0
    {
        VertexShader = Fetches6, FetchesVertex;
        PixelShader = Fetches6, FetchesPixel;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique BlurFetches7
{
    pass P0
    {
        VertexShader = Fetches7, FetchesVertex;
        PixelShader = Fetches7, FetchesPixel;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique BlurFetches8
{
    pass P0
    {
        VertexShader = Fetches8, FetchesVertex;
        PixelShader = Fetches8, FetchesPixel;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique AlphaCircles
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = AlphaCirclesPixel;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

// Blending is the caller's: it sets it before drawing and leaves it as set.
technique PassThroughColor
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = PassThroughColorPixel;
    }
}

technique PerPixelBlur
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = PerPixelBlurPixel;
        AlphaBlendEnable = false;
    }
}

technique PerPixelBlurAlpha
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = PerPixelBlurAlphaPixel;
        AlphaBlendEnable = false;
    }
}

technique LineRender
{
    pass P0
    {
        VertexShader = LineVertex;
        PixelShader = LinePixel;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
    }
}

vertexshader ScreenQuad
%{
layout(location = D3D9_POSITION0) in vec4 position;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
out vec2 uv;
void main()
{
    gl_Position = position;
    uv = texcoord;
}
%}

pixelshader Downsample4x4Pixel
%{
uniform vec4 arrSampleWeightsOffsets[15];
uniform sampler2D Source;
in vec2 uv;
void main()
{
    // A target texel covers (source / target size) source texels. From 4 on, a linear tap a quarter
    // of a target texel from its centre lands between the middles of one 2 x 2 quadrant of that block
    // and averages it, so four taps average the whole block. Up to 2, one linear tap at the centre
    // averages the 2 x 2 block (or copies the one texel) under the target texel.
    vec2 target = arrSampleWeightsOffsets[0].xy;
    vec2 source = 1.0 / max(vec2(textureSize(Source, 0)), vec2(1.0));
    if (all(lessThanEqual(target, source * 2.5)))
    {
        d3d9_FragColor = texture(Source, uv);
        return;
    }
    vec2 q = target * 0.25;
    d3d9_FragColor = 0.25 * (texture(Source, uv + vec2(-q.x, -q.y)) + texture(Source, uv + vec2(q.x, -q.y)) +
                             texture(Source, uv + vec2(-q.x, q.y)) + texture(Source, uv + vec2(q.x, q.y)));
}
%}

// Entry k is one linear fetch at (offset x, offset y) with weight z. The game hands over its kernel's
// taps already merged where neighbours share two texels (fewer fetches, no tests per pixel); a plain
// kernel of `taps` entries works as well.
glsl BlurTaps
%{
uniform vec4 arrSampleWeightsOffsets[15];
uniform int g_iBlurFetches;
uniform sampler2D Source;
in vec2 uv;
vec4 Blur(int taps)
{
    vec4 sum = vec4(0.0);
    int count = min(taps, g_iBlurFetches);
    for (int i = 0; i < count; ++i)
        sum += texture(Source, uv + arrSampleWeightsOffsets[i].xy) * arrSampleWeightsOffsets[i].z;
    return sum;
}
%}

glsl Fetches2
%{
#define FETCHES 2
%}

glsl Fetches3
%{
#define FETCHES 3
%}

glsl Fetches4
%{
#define FETCHES 4
%}

glsl Fetches5
%{
#define FETCHES 5
%}

glsl Fetches6
%{
#define FETCHES 6
%}

glsl Fetches7
%{
#define FETCHES 7
%}

glsl Fetches8
%{
#define FETCHES 8
%}

vertexshader FetchesVertex
%{
layout(location = D3D9_POSITION0) in vec4 position;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform vec4 arrSampleWeightsOffsets[15];
out vec2 vFetch[FETCHES];
void main()
{
    gl_Position = position;
    for (int i = 0; i < FETCHES; ++i)
        vFetch[i] = texcoord + arrSampleWeightsOffsets[i].xy;
}
%}

pixelshader FetchesPixel
%{
uniform vec4 arrSampleWeightsOffsets[15];
uniform sampler2D Source;
in vec2 vFetch[FETCHES];
void main()
{
    vec4 sum = vec4(0.0);
    for (int i = 0; i < FETCHES; ++i)
        sum += texture(Source, vFetch[i]) * arrSampleWeightsOffsets[i].z;
    d3d9_FragColor = sum;
}
%}

pixelshader BlurGeneric7
%{
void main()
{
    d3d9_FragColor = Blur(7);
}
%}

pixelshader BlurGeneric15
%{
void main()
{
    d3d9_FragColor = Blur(15);
}
%}

// The same kernels.
pixelshader BlurDynamic7
%{
void main()
{
    d3d9_FragColor = Blur(7);
}
%}

pixelshader BlurDynamic15
%{
void main()
{
    d3d9_FragColor = Blur(15);
}
%}

pixelshader AlphaCirclesPixel
%{
uniform int g_iNumCircles;
uniform vec4 g_arrvCircles[4];
in vec2 uv;
void main()
{
    // Each circle is value at its centre, falling off with the squared distance to 0 at its rim.
    float alpha = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        if (i >= g_iNumCircles)
            break;
        vec2 d = uv - g_arrvCircles[i].xy;
        float falloff = clamp(1.0 - dot(d, d) * g_arrvCircles[i].z, 0.0, 1.0);
        alpha = max(alpha, falloff * g_arrvCircles[i].w);
    }
    d3d9_FragColor = vec4(0.0, 0.0, 0.0, alpha);
}
%}

pixelshader PassThroughColorPixel
%{
uniform vec4 Color;
uniform sampler2D Source;
in vec2 uv;
void main()
{
    d3d9_FragColor = texture(Source, uv) * Color;
}
%}

pixelshader PerPixelBlurPixel
%{
uniform float g_fLerpAmount;
uniform sampler2D Source;
uniform sampler2D Blurred;
in vec2 uv;
void main()
{
    vec4 sharp = texture(Source, uv);
    d3d9_FragColor = vec4(mix(sharp.rgb, texture(Blurred, uv).rgb, g_fLerpAmount), sharp.a);
}
%}

// The blurred image's alpha holds the focus circles: where it is 1 the picture stays sharp.
pixelshader PerPixelBlurAlphaPixel
%{
uniform float g_fLerpAmount;
uniform sampler2D Source;
uniform sampler2D Blurred;
in vec2 uv;
void main()
{
    vec4 sharp = texture(Source, uv);
    vec4 blurred = texture(Blurred, uv);
    float amount = g_fLerpAmount * (1.0 - blurred.a);
    d3d9_FragColor = vec4(mix(sharp.rgb, blurred.rgb, amount), sharp.a);
}
%}

// Line vertices: x, y in viewport pixels, the colour, and u across the line for the falloff.
vertexshader LineVertex
%{
layout(location = D3D9_POSITION0) in vec4 position;
layout(location = D3D9_COLOR0) in vec4 colour;
layout(location = D3D9_TEXCOORD0) in float across;
uniform mat4 mat;
out vec4 vColour;
out float vAcross;
void main()
{
    gl_Position = mat * vec4(position.xy, 0.5, 1.0);
    vColour = colour;
    vAcross = across;
}
%}

pixelshader LinePixel
%{
uniform sampler2D LineFalloff;
in vec4 vColour;
in float vAcross;
void main()
{
    d3d9_FragColor = vec4(vColour.rgb, vColour.a * texture(LineFalloff, vec2(vAcross, 0.5)).a);
}
%}
