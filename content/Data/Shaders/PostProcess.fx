// The final image and the glow blur, drawn as screen quads whose positions are already in clip space
// (x, y, z, w) with one texture coordinate pair, (0, 0) at the top left.
//
// "FinalPass": the scene ("BaseTexture") plus a share of the blurred glow ("GlowTexture"), a soft
// darkening towards the corners, a colour grade towards warm muted tones ("fGradeAmount", 0 to 0.5),
// the VCR transition ("VCRTexture" rolled by "fVCR_FadeOut", mixed in by "fVCRAmount") and a fade to
// white ("fWhiteAmount"). "FinalPass_GlowCutout" is the same with the glow taken through the menu's
// background video frame ("VignetteTexture", placed by "GlowCutOutUVParams": x, y offset, z, w
// scale), which cuts the glow to the video's shapes. Every result is clamped to 0..1 and opaque.
//
// "BlurHorizontal" and "BlurVertical" blur "BaseTexture" over "GlowSpan" pixels of a source of
// "ViewportSize" pixels, along one axis each. "FocalCenter" and "FocalLength" are there for a focus
// blur that the game does not draw with this effect.

texture BaseTexture;
texture GlowTexture;
texture VCRTexture;
texture VignetteTexture;

float fWhiteAmount = 0;
float fVCRAmount = 0;
float fVCR_FadeOut = 0;
float fGradeAmount = 0;
float4 GlowCutOutUVParams = {0, 0, 1, 1};
float2 ViewportSize = {1, 1};
float GlowSpan = 3;
float2 FocalCenter = {0.5, 0.5};
float FocalLength = 0;

sampler Scene = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

// The final image reads the scene target at its own size, one texel to a pixel: a filtered read there
// would weigh four texels to give one back, so it takes the nearest.
sampler SceneTexel = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler Glow = sampler_state
{
    Texture = <GlowTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler VCR = sampler_state
{
    Texture = <VCRTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Wrap;
};

sampler Vignette = sampler_state
{
    Texture = <VignetteTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique FinalPass
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = FinalCommon, FinalPixel;
        CullMode = None;
        ZEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique FinalPass_GlowCutout
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = FinalCommon, FinalCutoutPixel;
        CullMode = None;
        ZEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique BlurHorizontal
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = BlurCommon, BlurHorizontalPixel;
        CullMode = None;
        ZEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique BlurVertical
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = BlurCommon, BlurVerticalPixel;
        CullMode = None;
        ZEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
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

glsl FinalCommon
%{
uniform sampler2D SceneTexel;
uniform sampler2D VCR;
uniform float fWhiteAmount;
uniform float fVCRAmount;
uniform float fVCR_FadeOut;
uniform float fGradeAmount;
const float kGlowShare = 0.35;
const float kCornerDarkening = 0.22;
// The scene with the glow added, darkened towards the corners, graded, switched and faded.
vec4 Finish(vec2 uv, vec3 glow)
{
    vec3 colour = texture(SceneTexel, uv).rgb + glow * kGlowShare;
    vec2 fromCentre = uv - 0.5;
    colour *= 1.0 - kCornerDarkening * clamp(dot(fromCentre, fromCentre) * 2.0, 0.0, 1.0);
    // The grade, the tape and the white are worked out only while they show: each test is the same
    // for every pixel of the draw, so it costs nothing where shading runs on the CPU, and the tape's
    // fetch it saves is a third of the pass.
    if (fGradeAmount > 0.0)
    {
        float grey = dot(colour, vec3(0.299, 0.587, 0.114));
        vec3 graded = mix(colour, vec3(grey) * vec3(1.08, 1.0, 0.86), 0.8);
        colour = mix(colour, graded, min(fGradeAmount, 0.5));
    }
    if (fVCRAmount > 0.0)
    {
        vec3 tape = texture(VCR, vec2(uv.x, uv.y + fVCR_FadeOut)).rgb;
        colour = mix(colour, tape, min(fVCRAmount, 1.0));
    }
    if (fWhiteAmount > 0.0)
        colour = mix(colour, vec3(1.0), min(fWhiteAmount, 1.0));
    return vec4(clamp(colour, 0.0, 1.0), 1.0);
}
%}

pixelshader FinalPixel
%{
uniform sampler2D Glow;
in vec2 uv;
void main()
{
    d3d9_FragColor = Finish(uv, texture(Glow, uv).rgb);
}
%}

pixelshader FinalCutoutPixel
%{
uniform sampler2D Glow;
uniform sampler2D Vignette;
uniform vec4 GlowCutOutUVParams;
in vec2 uv;
void main()
{
    vec2 frameUv = vec2(uv.x * GlowCutOutUVParams.z + GlowCutOutUVParams.x,
                        uv.y * GlowCutOutUVParams.w + GlowCutOutUVParams.y);
    float cut = texture(Vignette, frameUv).a;
    d3d9_FragColor = Finish(uv, texture(Glow, uv).rgb * cut);
}
%}

glsl BlurCommon
%{
uniform sampler2D Scene;
uniform vec2 ViewportSize;
uniform float GlowSpan;
// Nine taps with weights falling off linearly over the span, along `axis`.
vec4 Blur(vec2 uv, vec2 axis)
{
    vec2 stride = axis * max(GlowSpan, 0.0) / max(ViewportSize, vec2(1.0)) * 0.25;
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int k = -4; k <= 4; ++k)
    {
        float weight = 5.0 - abs(float(k));
        sum += texture(Scene, uv + stride * float(k)) * weight;
        weights += weight;
    }
    return sum / weights;
}
%}

pixelshader BlurHorizontalPixel
%{
in vec2 uv;
void main()
{
    d3d9_FragColor = Blur(uv, vec2(1.0, 0.0));
}
%}

pixelshader BlurVerticalPixel
%{
in vec2 uv;
void main()
{
    d3d9_FragColor = Blur(uv, vec2(0.0, 1.0));
}
%}
