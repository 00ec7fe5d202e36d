// The interface's pictures and clips on text objects and interface layers: quads whose positions,
// after the object's World matrix, are normalised screen coordinates (x -1 at the left to 1 at the
// right, y -1 at the bottom to 1 at the top), times the vertex colour and ScaleColor.
//
// Technique 0 and the texture techniques draw BaseTexture ("TLTexture_GreyOut" in grey). The clip
// techniques turn the clip's planes into colour as the video wrapper binds them: a full-size luma
// plane beside, for clips with transparency, an alpha plane ("YATexture": .r and .a), the two half-size
// chroma planes side by side ("CbCrTexture": Cb in .r, Cr in .a) (ITU-R BT.601, studio swing). Clips of the other
// codec's kinds ("Bink...") have no decoder here and take the same planes. Without the alpha
// techniques' plane a clip is opaque.
//
// The mask: where MaskCorner is below 1 (1.0 means no mask), the alpha of MaskTexture makes up the
// rest of the opacity. The mask texture covers the mask quad on the screen: MaskBase is that quad's
// first corner (its bottom-left one, normalised screen units) and MaskSize its width and its negated
// height, so a texture's top row lies on the quad's top edge. TLMatrix places pre-placed quads (the
// identity for the interface's layers). Blending is left as the caller set it.
//
// The "...Unmasked" techniques draw as their namesakes do with no mask: no mask texture is read and no
// mask term is worked out per pixel (a software rasteriser pays for the masked path whether the mask
// is on or not), for pictures and clips that have no mask.

texture BaseTexture;
texture YATexture;
texture CbCrTexture;
texture MaskTexture;
float4 ScaleColor = {1, 1, 1, 1};
float MaskCorner = 1;
float2 MaskBase = {-1, -1};
float2 MaskSize = {2, -2};
float4x4 TLMatrix = {1, 0, 0, 0,
                     0, 1, 0, 0,
                     0, 0, 1, 0,
                     0, 0, 0, 1};
float4x4 World = {1, 0, 0, 0,
                  0, 1, 0, 0,
                  0, 0, 1, 0,
                  0, 0, 0, 1};

sampler Base = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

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

technique DefaultTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, Mask, TexturePixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique TLTexture
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, Mask, TexturePixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique TLTexture_GreyOut
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, Mask, GreyPixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique ZVDAlphaTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, Mask, ClipColour, ClipAlphaPixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique ZVDTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, Mask, ClipColour, ClipOpaquePixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique TLZVDAlphaTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, Mask, ClipColour, ClipAlphaPixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique TLZVDNoAlphaTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, Mask, ClipColour, ClipOpaquePixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique BinkAlphaTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, Mask, ClipColour, ClipAlphaPixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique BinkTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, Mask, ClipColour, ClipOpaquePixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique TLBinkAlphaTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, Mask, ClipColour, ClipAlphaPixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique TLBinkNoAlphaTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, Mask, ClipColour, ClipOpaquePixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique TLTextureUnmasked
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, NoMask, TexturePixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique TLTexture_GreyOutUnmasked
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, NoMask, GreyPixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique TLZVDAlphaUnmaskedTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, NoMask, ClipColour, ClipAlphaPixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique TLZVDNoAlphaUnmaskedTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, NoMask, ClipColour, ClipOpaquePixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique TLBinkAlphaUnmaskedTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, NoMask, ClipColour, ClipAlphaPixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique TLBinkNoAlphaUnmaskedTechnique
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, NoMask, ClipColour, ClipOpaquePixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

vertexshader ScreenVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_COLOR0) in vec4 colour;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform mat4 World;
uniform mat4 TLMatrix;
out vec4 vColour;
out vec2 vUv;
out vec2 vScreen;
void main()
{
    vec4 placed = World * vec4(position, 1.0);
    vScreen = placed.xy;
    vec4 shown = TLMatrix * placed;
    gl_Position = vec4(shown.xy, 0.5, 1.0);
    vColour = colour;
    vUv = texcoord;
}
%}

glsl Common
%{
uniform vec4 ScaleColor;
in vec4 vColour;
in vec2 vUv;
in vec2 vScreen;
%}

glsl Mask
%{
uniform sampler2D MaskSampler;
uniform float MaskCorner;
uniform vec2 MaskBase;
uniform vec2 MaskSize;
float MaskFactor()
{
    if (MaskCorner >= 1.0 || abs(MaskSize.x) < 1e-6 || abs(MaskSize.y) < 1e-6)
        return 1.0;
    vec2 maskUv = vec2((vScreen.x - MaskBase.x) / MaskSize.x, 1.0 + (vScreen.y - MaskBase.y) / MaskSize.y);
    return clamp(MaskCorner + texture(MaskSampler, maskUv).a, 0.0, 1.0);
}
%}

glsl NoMask
%{
float MaskFactor()
{
    return 1.0;
}
%}

pixelshader TexturePixel
%{
uniform sampler2D Base;
void main()
{
    vec4 colour = texture(Base, vUv) * vColour * ScaleColor;
    d3d9_FragColor = vec4(colour.rgb, colour.a * MaskFactor());
}
%}

pixelshader GreyPixel
%{
uniform sampler2D Base;
void main()
{
    vec4 colour = texture(Base, vUv) * vColour * ScaleColor;
    float grey = dot(colour.rgb, vec3(0.299, 0.587, 0.114)) * 0.6;
    d3d9_FragColor = vec4(vec3(grey), colour.a * MaskFactor());
}
%}

glsl ClipColour
%{
uniform sampler2D YSampler;
uniform sampler2D CbCrSampler;
vec3 ClipRgb()
{
    vec2 chroma = texture(CbCrSampler, vUv).ra * 255.0 - 128.0;
    float y = texture(YSampler, vUv).r * 255.0;
    float cb = chroma.x;
    float cr = chroma.y;
    float luma = 1.164 * (y - 16.0);
    vec3 rgb = vec3(luma + 1.596 * cr, luma - 0.391 * cb - 0.813 * cr, luma + 2.018 * cb);
    return clamp(rgb / 255.0, 0.0, 1.0);
}
%}

pixelshader ClipAlphaPixel
%{
void main()
{
    vec4 colour = vec4(ClipRgb(), texture(YSampler, vUv).a) * vColour * ScaleColor;
    d3d9_FragColor = vec4(colour.rgb, colour.a * MaskFactor());
}
%}

pixelshader ClipOpaquePixel
%{
void main()
{
    vec4 colour = vec4(ClipRgb(), 1.0) * vColour * ScaleColor;
    d3d9_FragColor = vec4(colour.rgb, colour.a * MaskFactor());
}
%}
