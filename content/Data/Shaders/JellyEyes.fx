// A face's eyes: the eye clip (two eyes side by side, blinking) on a quad whose corners all lie at the
// origin, placed by the clip-on's rectangle ("ClipCenter", and the full-length axes "ClipDirX",
// "ClipDirY"). The pupils ("PupilTexture") sit in each eye's white, moved by "EyeLookDir" (the look
// direction in the rectangle's axes, length at most 1), and close with the lids where the clip's
// white goes. The eyes are drawn into the bodies' height image by destination alpha, so the colour
// leaves premultiplied by the clip's alpha.

texture YTexture;
texture cRTexture;
texture cBTexture;
texture ATexture;

sampler YSampler = sampler_state
{
    Texture = <YTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler CrSampler = sampler_state
{
    Texture = <cRTexture>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler CbSampler = sampler_state
{
    Texture = <cBTexture>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler ASampler = sampler_state
{
    Texture = <ATexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};
texture PupilTexture;

float4x4 WorldViewProj = {1, 0, 0, 0,
                          0, 1, 0, 0,
                          0, 0, 1, 0,
                          0, 0, 0, 1};
float3 ClipCenter = {0, 0, 0};
float3 ClipDirX = {0, 0, 0};
float3 ClipDirY = {0, 0, 0};
float2 EyeLookDir = {0, 0};

sampler PupilSampler = sampler_state
{
    Texture = <PupilTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique Eyes
{
    pass P0
    {
        VertexShader = ClipQuadVertex;
        PixelShader = ClipVideo, EyesPixel;
        CullMode = None;
    }
}

vertexshader ClipQuadVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform mat4 WorldViewProj;
uniform vec3 ClipCenter;
uniform vec3 ClipDirX;
uniform vec3 ClipDirY;
out vec2 vUv;
void main()
{
    // Texture (0, 0) is the rectangle's corner at -X/2, +Y/2: axis Y points out of the body, up the picture.
    vec3 at = ClipCenter + (texcoord.x - 0.5) * ClipDirX + (0.5 - texcoord.y) * ClipDirY;
    gl_Position = WorldViewProj * vec4(at + position, 1.0);
    vUv = texcoord;
}
%}

glsl ClipVideo
%{
uniform sampler2D YSampler;
uniform sampler2D CrSampler;
uniform sampler2D CbSampler;
uniform sampler2D ASampler;
in vec2 vUv;
// The clip's colour (BT.601, studio swing) and its alpha plane.
vec4 VideoRgba(vec2 uv)
{
    float y = texture(YSampler, uv).a * 255.0;
    float cb = texture(CbSampler, uv).a * 255.0 - 128.0;
    float cr = texture(CrSampler, uv).a * 255.0 - 128.0;
    float luma = 1.164 * (y - 16.0);
    vec3 rgb = vec3(luma + 1.596 * cr, luma - 0.391 * cb - 0.813 * cr, luma + 2.018 * cb);
    return vec4(clamp(rgb / 255.0, 0.0, 1.0), texture(ASampler, uv).a);
}
%}

pixelshader EyesPixel
%{
uniform sampler2D PupilSampler;
uniform vec2 EyeLookDir;
void main()
{
    vec4 white = VideoRgba(vUv);
    // Each eye is one half of the picture; its pupil is half the eye's size, a quarter of it off centre
    // at most. Texture v grows down while the look's y grows up.
    vec2 eye = vec2(fract(vUv.x * 2.0), vUv.y);
    vec2 pupilUv = (eye - 0.5 - vec2(EyeLookDir.x, -EyeLookDir.y) * 0.25) * 2.0 + 0.5;
    float pupil = 0.0;
    if (all(greaterThanEqual(pupilUv, vec2(0.0))) && all(lessThanEqual(pupilUv, vec2(1.0))))
        pupil = texture(PupilSampler, pupilUv).a;
    vec3 colour = mix(white.rgb, vec3(0.0), pupil * white.a);
    d3d9_FragColor = vec4(colour * white.a, white.a);
}
%}
