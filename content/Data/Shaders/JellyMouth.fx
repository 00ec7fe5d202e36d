// A face's mouth: "MouthImage" shows a mouth shape of talking ("BaseTexture"), "MouthVideo" the smile
// clip's planes, on a quad whose corners all lie at the origin, placed by the clip-on's rectangle
// ("ClipCenter", and the full-length axes "ClipDirX", "ClipDirY"). The mouth is drawn into the
// bodies' height image by destination alpha, so the colour leaves premultiplied by its alpha.

texture BaseTexture;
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

float4x4 WorldViewProj = {1, 0, 0, 0,
                          0, 1, 0, 0,
                          0, 0, 1, 0,
                          0, 0, 0, 1};
float3 ClipCenter = {0, 0, 0};
float3 ClipDirX = {0, 0, 0};
float3 ClipDirY = {0, 0, 0};

sampler Shape = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique MouthImage
{
    pass P0
    {
        VertexShader = ClipQuadVertex;
        PixelShader = ImagePixel;
        CullMode = None;
    }
}

technique MouthVideo
{
    pass P0
    {
        VertexShader = ClipQuadVertex;
        PixelShader = ClipVideo, VideoPixel;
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
uniform sampler2D CbCrSampler;
in vec2 vUv;
// The clip's colour (BT.601, studio swing) and its alpha plane.
vec4 VideoRgba(vec2 uv)
{
    vec4 lumaAlpha = texture(YSampler, uv);
    vec2 chroma = texture(CbCrSampler, uv).ra * 255.0 - 128.0;
    float y = lumaAlpha.r * 255.0;
    float cb = chroma.x;
    float cr = chroma.y;
    float luma = 1.164 * (y - 16.0);
    vec3 rgb = vec3(luma + 1.596 * cr, luma - 0.391 * cb - 0.813 * cr, luma + 2.018 * cb);
    return vec4(clamp(rgb / 255.0, 0.0, 1.0), lumaAlpha.a);
}
%}

pixelshader ImagePixel
%{
uniform sampler2D Shape;
in vec2 vUv;
void main()
{
    vec4 shape = texture(Shape, vUv);
    d3d9_FragColor = vec4(shape.rgb * shape.a, shape.a);
}
%}

pixelshader VideoPixel
%{
void main()
{
    vec4 mouth = VideoRgba(vUv);
    d3d9_FragColor = vec4(mouth.rgb * mouth.a, mouth.a);
}
%}
