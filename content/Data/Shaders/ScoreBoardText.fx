// The score boards painted into the level picture: their texts, the combo digits, the bonus bar and
// the stars. Quads come as text objects place them (World, then normalised screen coordinates). The
// board art's mask texture cuts everything to the painted boards: its alpha at the pixel must reach
// MaskMin (0 draws everywhere). AlphaScale fades a board's drawing; ScaleColor is the scene's tint.

texture BaseTexture;
texture MaskTexture;
float4 ScaleColor = {1, 1, 1, 1};
float AlphaScale = 1;
float MaskMin = 0;
// The bonus bar's fill: thirds per star, above 1 past the last target.
float fBarValue = 0;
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

sampler Mask = sampler_state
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
        VertexShader = BoardVertex;
        PixelShader = TextPixel;
    }
}

// The ticker while a message scrolls in: the text smeared sideways.
technique HBlur
{
    pass P0
    {
        VertexShader = BoardVertex;
        PixelShader = BlurPixel;
    }
}

technique ComboBar
{
    pass P0
    {
        VertexShader = BoardVertex;
        PixelShader = TextPixel;
    }
}

technique BonusBar
{
    pass P0
    {
        VertexShader = BoardVertex;
        PixelShader = BarPixel;
    }
}

technique Points
{
    pass P0
    {
        VertexShader = BoardVertex;
        PixelShader = TextPixel;
    }
}

vertexshader BoardVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_COLOR0) in vec4 colour;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform mat4 World;
out vec4 vColour;
out vec2 vUv;
out vec2 vScreenUv;
void main()
{
    vec4 placed = World * vec4(position, 1.0);
    gl_Position = vec4(placed.xy, 0.5, 1.0);
    vColour = colour;
    vUv = texcoord;
    vScreenUv = vec2(placed.x * 0.5 + 0.5, 0.5 - placed.y * 0.5);
}
%}

pixelshader TextPixel
%{
uniform sampler2D Base;
uniform sampler2D Mask;
uniform vec4 ScaleColor;
uniform float AlphaScale;
uniform float MaskMin;
in vec4 vColour;
in vec2 vUv;
in vec2 vScreenUv;
void main()
{
    vec4 colour = texture(Base, vUv) * vColour * ScaleColor;
    colour.a *= AlphaScale * step(MaskMin, texture(Mask, vScreenUv).a);
    d3d9_FragColor = colour;
}
%}

pixelshader BlurPixel
%{
uniform sampler2D Base;
uniform sampler2D Mask;
uniform vec4 ScaleColor;
uniform float AlphaScale;
uniform float MaskMin;
in vec4 vColour;
in vec2 vUv;
in vec2 vScreenUv;
void main()
{
    vec4 sum = vec4(0.0);
    for (int i = -3; i <= 3; ++i)
        sum += texture(Base, vUv + vec2(float(i) * 0.004, 0.0));
    vec4 colour = sum / 7.0 * vColour * ScaleColor;
    colour.a *= AlphaScale * step(MaskMin, texture(Mask, vScreenUv).a);
    d3d9_FragColor = colour;
}
%}

pixelshader BarPixel
%{
uniform sampler2D Mask;
uniform vec4 ScaleColor;
uniform float AlphaScale;
uniform float MaskMin;
uniform float fBarValue;
in vec4 vColour;
in vec2 vUv;
in vec2 vScreenUv;
void main()
{
    float filled = step(vUv.x, clamp(fBarValue, 0.0, 1.0));
    vec4 colour = vColour * ScaleColor;
    colour.a *= filled * AlphaScale * step(MaskMin, texture(Mask, vScreenUv).a);
    d3d9_FragColor = colour;
}
%}
