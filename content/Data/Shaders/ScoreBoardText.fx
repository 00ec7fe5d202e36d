// The score boards painted into the level picture: their texts, the combo digits, the bonus bar and
// the stars. The quads lie on the level picture in world units, where the boards' outlines put them,
// and are seen through the scene's camera (WorldViewProj), as the picture itself is. The board art's
// mask texture covers the level picture (FrontLayerCorner and FrontLayerSize: its lower-left corner
// and size in world units) and cuts everything to the painted boards: its alpha where the quad lies
// must reach MaskMin (0 draws everywhere). AlphaScale fades a board's drawing; ScaleColor is the
// scene's tint.

texture BaseTexture;
texture MaskTexture;
float4 ScaleColor = {1, 1, 1, 1};
float AlphaScale = 1;
float MaskMin = 0;
// The bonus bar's fill: thirds per star, above 1 past the last target.
float fBarValue = 0;
float3 FrontLayerCorner = {0, 0, 0};
float3 FrontLayerSize = {1920, 1080, 0};
float4x4 World = {1, 0, 0, 0,
                  0, 1, 0, 0,
                  0, 0, 1, 0,
                  0, 0, 0, 1};
float4x4 WorldViewProj = {1, 0, 0, 0,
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
uniform mat4 WorldViewProj;
uniform vec3 FrontLayerCorner;
uniform vec3 FrontLayerSize;
out vec4 vColour;
out vec2 vUv;
out vec2 vMaskUv;
void main()
{
    vec4 placed = World * vec4(position, 1.0);
    gl_Position = WorldViewProj * vec4(position, 1.0);
    vColour = colour;
    vUv = texcoord;
    // The mask is a picture of the level: v runs down from its top edge, world y runs up.
    vec2 onPicture = (placed.xy - FrontLayerCorner.xy) / max(FrontLayerSize.xy, vec2(1e-6));
    vMaskUv = vec2(onPicture.x, 1.0 - onPicture.y);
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
in vec2 vMaskUv;
void main()
{
    vec4 colour = texture(Base, vUv) * vColour * ScaleColor;
    colour.a *= AlphaScale * step(MaskMin, texture(Mask, vMaskUv).a);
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
in vec2 vMaskUv;
void main()
{
    vec4 sum = vec4(0.0);
    for (int i = -3; i <= 3; ++i)
        sum += texture(Base, vUv + vec2(float(i) * 0.004, 0.0));
    vec4 colour = sum / 7.0 * vColour * ScaleColor;
    colour.a *= AlphaScale * step(MaskMin, texture(Mask, vMaskUv).a);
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
in vec2 vMaskUv;
void main()
{
    float filled = step(vUv.x, clamp(fBarValue, 0.0, 1.0));
    vec4 colour = vColour * ScaleColor;
    colour.a *= filled * AlphaScale * step(MaskMin, texture(Mask, vMaskUv).a);
    d3d9_FragColor = colour;
}
%}
