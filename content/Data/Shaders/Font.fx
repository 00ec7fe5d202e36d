// Bitmap-font glyphs: quads in viewport pixels (y downwards) taken to clip space by matWVP, the
// font's transform times its projection. Page textures hold white with the glyph coverage in alpha,
// so a glyph is its page texel times the font colour. The masked technique also multiplies by the
// mask texture's alpha, laid over the whole viewport (0, 0 at its top-left corner).
//
// The passes leave blending as the caller set it (text objects and the printer switch alpha
// blending on themselves).

float4x4 matWVP = {1, 0, 0, 0,
                   0, 1, 0, 0,
                   0, 0, 1, 0,
                   0, 0, 0, 1};
float4 vColor = {1, 1, 1, 1};
texture g_tex0;
texture g_masktex;

sampler PageSampler = sampler_state
{
    Texture = <g_tex0>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler MaskSampler = sampler_state
{
    Texture = <g_masktex>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique RenderFont
{
    pass P0
    {
        VertexShader = GlyphVertex;
        PixelShader = GlyphPixel;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaTestEnable = false;
    }
}

technique RenderFont_Masked
{
    pass P0
    {
        VertexShader = GlyphVertex;
        PixelShader = MaskedGlyphPixel;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaTestEnable = false;
    }
}

vertexshader GlyphVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform mat4 matWVP;
out vec2 vUv;
out vec2 vScreen;
void main()
{
    gl_Position = matWVP * vec4(position, 1.0);
    vUv = texcoord;
    vScreen = vec2(gl_Position.x / gl_Position.w * 0.5 + 0.5, 0.5 - gl_Position.y / gl_Position.w * 0.5);
}
%}

pixelshader GlyphPixel
%{
uniform sampler2D PageSampler;
uniform vec4 vColor;
in vec2 vUv;
in vec2 vScreen;
void main()
{
    d3d9_FragColor = texture(PageSampler, vUv) * vColor;
}
%}

pixelshader MaskedGlyphPixel
%{
uniform sampler2D PageSampler;
uniform sampler2D MaskSampler;
uniform vec4 vColor;
in vec2 vUv;
in vec2 vScreen;
void main()
{
    vec4 glyph = texture(PageSampler, vUv) * vColor;
    d3d9_FragColor = vec4(glyph.rgb, glyph.a * texture(MaskSampler, vScreen).a);
}
%}
