// The final image and the glow blur, drawn as screen quads whose positions are already in clip space
// (x, y, z, w) with one texture coordinate pair, (0, 0) at the top left.
//
// "FinalPass": the scene ("BaseTexture") plus a share of the blurred glow ("GlowTexture"), a soft
// darkening towards the corners, a colour grade towards warm muted tones ("fGradeAmount", 0 to 0.5),
// the VCR transition ("VCRTexture" rolled by "fVCR_FadeOut", mixed in by "fVCRAmount") and a fade to
// white ("fWhiteAmount"). "FinalPass_GlowCutout" is the same with the glow taken through the menu's
// background video frame ("VignetteTexture", placed by "GlowCutOutUVParams": x, y offset, z, w
// scale), which cuts the glow to the video's shapes. Every result is clamped to 0..1 and opaque.
// "FinalPass_NoTape" and "FinalPass_GlowCutout_NoTape" are their twins without the tape, for the frames
// it does not show in: where shading runs on the CPU, a branch on a parameter is no branch (every
// pixel runs both sides, masked), so the tape's fetch, a third of the pass, is left out of the
// program instead.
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
        PixelShader = FinalCommon, PlainGlow, Tape, FinalPixel;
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
        PixelShader = FinalCommon, CutoutGlow, Tape, FinalPixel;
        CullMode = None;
        ZEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique FinalPass_NoTape
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = FinalCommon, PlainGlow, NoTape, FinalPixel;
        CullMode = None;
        ZEnable = false;
        AlphaBlendEnable = false;
        AlphaTestEnable = false;
    }
}

technique FinalPass_GlowCutout_NoTape
{
    pass P0
    {
        VertexShader = ScreenQuad;
        PixelShader = FinalCommon, CutoutGlow, NoTape, FinalPixel;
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
uniform float fWhiteAmount;
uniform float fGradeAmount;
const float kGlowShare = 0.35;
const float kCornerDarkening = 0.22;
const vec3 kGreyWeights = vec3(0.299, 0.587, 0.114);
const vec3 kWarmTint = vec3(1.08, 1.0, 0.86);
// The scene with the glow added, darkened towards the corners. The scene is read one texel to a pixel
// and the glow only ever enlarged, both from targets of one level: their reads name level 0, which
// spares working the level out from the coordinates' slopes at every pixel.
vec3 Lit(vec2 uv, vec3 glow)
{
    vec3 colour = textureLod(SceneTexel, uv, 0.0).rgb + glow * kGlowShare;
    vec2 fromCentre = uv - 0.5;
    return colour * (1.0 - kCornerDarkening * clamp(dot(fromCentre, fromCentre) * 2.0, 0.0, 1.0));
}
// Four fifths of the way to a warm grey, as far as the amount (up to a half) goes, in one step: the
// grade and white are worked out for every pixel whatever their amounts (see above), so they cost a
// few multiplies, not two mixes each.
vec3 Graded(vec3 colour)
{
    float toGrey = 0.8 * clamp(fGradeAmount, 0.0, 0.5);
    return colour * (1.0 - toGrey) + dot(colour, kGreyWeights) * toGrey * kWarmTint;
}
vec4 Whitened(vec3 colour)
{
    return vec4(clamp(mix(colour, vec3(1.0), clamp(fWhiteAmount, 0.0, 1.0)), 0.0, 1.0), 1.0);
}
%}

glsl PlainGlow
%{
uniform sampler2D Glow;
vec3 GlowAt(vec2 uv)
{
    return textureLod(Glow, uv, 0.0).rgb;
}
%}

glsl CutoutGlow
%{
uniform sampler2D Glow;
uniform sampler2D Vignette;
uniform vec4 GlowCutOutUVParams;
vec3 GlowAt(vec2 uv)
{
    vec2 frameUv = vec2(uv.x * GlowCutOutUVParams.z + GlowCutOutUVParams.x,
                        uv.y * GlowCutOutUVParams.w + GlowCutOutUVParams.y);
    return textureLod(Glow, uv, 0.0).rgb * texture(Vignette, frameUv).a;
}
%}

glsl Tape
%{
uniform sampler2D VCR;
uniform float fVCRAmount;
uniform float fVCR_FadeOut;
vec3 Taped(vec3 colour, vec2 uv)
{
    vec3 tape = texture(VCR, vec2(uv.x, uv.y + fVCR_FadeOut)).rgb;
    return mix(colour, tape, clamp(fVCRAmount, 0.0, 1.0));
}
%}

glsl NoTape
%{
vec3 Taped(vec3 colour, vec2 uv)
{
    return colour;
}
%}

pixelshader FinalPixel
%{
in vec2 uv;
void main()
{
    d3d9_FragColor = Whitened(Taped(Graded(Lit(uv, GlowAt(uv))), uv));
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
