// A face's eyes: the eye clip (two eyes side by side, blinking) on a quad whose corners all lie at the
// origin, placed by the clip-on's rectangle ("ClipCenter", and the full-length axes "ClipDirX",
// "ClipDirY"). The pupils ("PupilTexture") sit in each eye's white, moved by "EyeLookDir" (the look
// direction in the rectangle's axes, length at most 1), and close with the lids where the clip's
// white goes. The eyes are drawn into the bodies' height image by destination alpha, so the colour
// leaves premultiplied by the clip's alpha.
// "FaceBatch" draws the eyes and mouths of many faces in one draw, in the order their quads come, as
// "Eyes" and JellyMouth.fx's "MouthVideo" and "MouthImage" draw them one at a time: the eyes show one
// frame of the eye clip ("YATexture", "CbCrTexture") with one pupil picture, the mouths one frame of
// the smile clip ("MouthYATexture", "MouthCbCrTexture") or one mouth shape
// ("MouthShapeTexture"). Each quad carries its rectangle in its vertices (the centre in the position's
// x and y, the full axis X in the normal's, the full axis Y in the second texture coordinates), the
// eyes' look direction in the position's and normal's z, and what it is in the colour's red: 0 eyes,
// 128 a mouth of the clip, 255 a mouth shape. "FaceClipBatch" draws the same without mouth shapes:
// the renderer shades every branch for every pixel, so a draw with no talking mouth leaves the shape's
// branch out. The mouths' shading is JellyMouth.fx's: keep both in step.

texture YATexture;
texture CbCrTexture;

sampler YSampler = sampler_state
{
    Texture = <YATexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler CbCrSampler = sampler_state
{
    Texture = <CbCrTexture>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

texture PupilTexture;
texture MouthYATexture;
texture MouthCbCrTexture;
texture MouthShapeTexture;

sampler MouthYSampler = sampler_state
{
    Texture = <MouthYATexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler MouthCbCrSampler = sampler_state
{
    Texture = <MouthCbCrTexture>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler MouthShapeSampler = sampler_state
{
    Texture = <MouthShapeTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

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
        PixelShader = ClipVideo, EyesColour, EyesPixel;
        CullMode = None;
    }
}

technique FaceBatch
{
    pass P0
    {
        VertexShader = FaceBatchVertex;
        PixelShader = ClipVideo, EyesColour, FaceBatchMouths, FaceBatchPixel;
        CullMode = None;
    }
}

technique FaceClipBatch
{
    pass P0
    {
        VertexShader = FaceBatchVertex;
        PixelShader = ClipVideo, EyesColour, FaceBatchMouths, FaceClipBatchPixel;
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

vertexshader FaceBatchVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_NORMAL0) in vec3 normal;
layout(location = D3D9_COLOR0) in vec4 colour;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
layout(location = D3D9_TEXCOORD1) in vec2 axisY;
uniform mat4 WorldViewProj;
out vec2 vUv;
flat out vec2 vLook;
flat out float vKind;
void main()
{
    // The same sums as ClipQuadVertex, whose quad corners all lie at the origin.
    vec3 at = vec3(position.xy, 0.0) + (texcoord.x - 0.5) * vec3(normal.xy, 0.0) +
              (0.5 - texcoord.y) * vec3(axisY, 0.0);
    gl_Position = WorldViewProj * vec4(at + vec3(0.0), 1.0);
    vUv = texcoord;
    vLook = vec2(position.z, normal.z);
    vKind = colour.r;
}
%}

glsl ClipVideo
%{
uniform sampler2D YSampler;
uniform sampler2D CbCrSampler;
in vec2 vUv;
// A clip's colour (BT.601, studio swing) from its planes, and its alpha plane.
vec4 PlanesRgba(sampler2D lumaAlphaPlanes, sampler2D chromaPlanes, vec2 uv)
{
    vec4 lumaAlpha = texture(lumaAlphaPlanes, uv);
    vec2 chroma = texture(chromaPlanes, uv).ra * 255.0 - 128.0;
    float y = lumaAlpha.r * 255.0;
    float cb = chroma.x;
    float cr = chroma.y;
    float luma = 1.164 * (y - 16.0);
    vec3 rgb = vec3(luma + 1.596 * cr, luma - 0.391 * cb - 0.813 * cr, luma + 2.018 * cb);
    return vec4(clamp(rgb / 255.0, 0.0, 1.0), lumaAlpha.a);
}

vec4 VideoRgba(vec2 uv)
{
    return PlanesRgba(YSampler, CbCrSampler, uv);
}
%}

glsl EyesColour
%{
uniform sampler2D PupilSampler;
// The eyes' premultiplied colour with the pupils moved by the look direction.
vec4 EyesRgba(vec2 uv, vec2 look)
{
    vec4 white = VideoRgba(uv);
    // Each eye is one half of the picture; its pupil is half the eye's size, a quarter of it off centre
    // at most. Texture v grows down while the look's y grows up.
    vec2 eye = vec2(fract(uv.x * 2.0), uv.y);
    vec2 pupilUv = (eye - 0.5 - vec2(look.x, -look.y) * 0.25) * 2.0 + 0.5;
    float pupil = 0.0;
    if (all(greaterThanEqual(pupilUv, vec2(0.0))) && all(lessThanEqual(pupilUv, vec2(1.0))))
        pupil = texture(PupilSampler, pupilUv).a;
    vec3 colour = mix(white.rgb, vec3(0.0), pupil * white.a);
    return vec4(colour * white.a, white.a);
}
%}

pixelshader EyesPixel
%{
uniform vec2 EyeLookDir;
void main()
{
    d3d9_FragColor = EyesRgba(vUv, EyeLookDir);
}
%}

glsl FaceBatchMouths
%{
uniform sampler2D MouthYSampler;
uniform sampler2D MouthCbCrSampler;
uniform sampler2D MouthShapeSampler;
flat in vec2 vLook;
flat in float vKind;
// The mouths' premultiplied colours, from the smile clip and from a mouth shape.
vec4 MouthClipRgba(vec2 uv)
{
    vec4 mouth = PlanesRgba(MouthYSampler, MouthCbCrSampler, uv);
    return vec4(mouth.rgb * mouth.a, mouth.a);
}

vec4 MouthShapeRgba(vec2 uv)
{
    vec4 shape = texture(MouthShapeSampler, uv);
    return vec4(shape.rgb * shape.a, shape.a);
}
%}

pixelshader FaceBatchPixel
%{
void main()
{
    if (vKind < 0.25)
        d3d9_FragColor = EyesRgba(vUv, vLook);
    else if (vKind < 0.75)
        d3d9_FragColor = MouthClipRgba(vUv);
    else
        d3d9_FragColor = MouthShapeRgba(vUv);
}
%}

pixelshader FaceClipBatchPixel
%{
void main()
{
    if (vKind < 0.25)
        d3d9_FragColor = EyesRgba(vUv, vLook);
    else
        d3d9_FragColor = MouthClipRgba(vUv);
}
%}
