// Video planes to colour: the full-size luma and, for clips with transparency, alpha planes in one
// texture ("YATexture": luma in .r, alpha in .a), the two half-size chroma planes in another
// ("CbCrTexture": Cb in .r, Cr in .a). Colour is ITU-R BT.601 with studio swing
// (Y 16..235), the same conversion as the codec's own RGBA output; chroma is taken from the sample of
// each 2 x 2 group as the codec does, not interpolated.
//
// Quads come in clip space (x, y, z, w) with one texture coordinate pair, (0, 0) at the top left.

texture YATexture;
texture CbCrTexture;
texture MaskTexture;

// Colour and opacity factors; the wrapper fades clips with it.
float4 ScaleColor = {1, 1, 1, 1};
// 1 or more leaves the mask out; below 1 the mask's alpha makes up the rest.
float MaskBase = 1;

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

sampler MaskSampler = sampler_state
{
    Texture = <MaskTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique TLZVDAlphaTechnique
{
    pass P0
    {
        VertexShader = VideoQuad;
        PixelShader = VideoColour, VideoAlphaPixel;
        CullMode = None;
        ZEnable = false;
    }
}

technique TLZVDNoAlphaTechnique
{
    pass P0
    {
        VertexShader = VideoQuad;
        PixelShader = VideoColour, VideoNoAlphaPixel;
        CullMode = None;
        ZEnable = false;
    }
}

vertexshader VideoQuad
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

glsl VideoColour
%{
uniform sampler2D YSampler;
uniform sampler2D CbCrSampler;
uniform sampler2D MaskSampler;
uniform vec4 ScaleColor;
uniform float MaskBase;
in vec2 uv;
vec3 VideoRgb()
{
    vec2 chroma = texture(CbCrSampler, uv).ra * 255.0 - 128.0;
    float y = texture(YSampler, uv).r * 255.0;
    float cb = chroma.x;
    float cr = chroma.y;
    float luma = 1.164 * (y - 16.0);
    vec3 rgb = vec3(luma + 1.596 * cr, luma - 0.391 * cb - 0.813 * cr, luma + 2.018 * cb);
    return clamp(rgb / 255.0, 0.0, 1.0);
}
float MaskFactor()
{
    return clamp(MaskBase + texture(MaskSampler, uv).a, 0.0, 1.0);
}
%}

pixelshader VideoAlphaPixel
%{
void main()
{
    float alpha = texture(YSampler, uv).a * MaskFactor();
    d3d9_FragColor = vec4(VideoRgb(), alpha) * ScaleColor;
}
%}

pixelshader VideoNoAlphaPixel
%{
void main()
{
    d3d9_FragColor = vec4(VideoRgb() * ScaleColor.rgb, ScaleColor.a * MaskFactor());
}
%}
