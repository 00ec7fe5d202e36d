// Text objects and overlays drawn from a texture (the shared text target, an image): quads whose
// positions, after the object's World matrix, are normalised screen coordinates (x -1 at the left to
// 1 at the right, y -1 at the bottom to 1 at the top). The texture is multiplied by the vertex colour
// and by ScaleColor. Blending is left as the caller set it.
//
// TextOverlay (the first technique, what text objects draw with unless told otherwise) is the plain
// text. The others serve score boards drawn over a level picture that has no board art of its own:
// their quads lie on the level picture in world units and are seen through the scene's camera
// (WorldViewProj) as the picture is; nothing is cut to painted boards, AlphaScale fades them in and
// out, and the bonus bar fills from its left edge by fBarValue (thirds per star; 1 and above is full).

texture BaseTexture;
// Set by the boards for both of their effects; a plain overlay is never cut by it.
texture MaskTexture;
float4 ScaleColor = {1, 1, 1, 1};
float AlphaScale = 1;
float fBarValue = 0;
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

technique TextOverlay
{
    pass P0
    {
        VertexShader = OverlayVertex;
        PixelShader = OverlayPixel;
        CullMode = None;
        ZEnable = false;
        ZWriteEnable = false;
        AlphaTestEnable = false;
    }
}

// The ticker and its text sliding out.
technique DefaultTechnique
{
    pass P0
    {
        VertexShader = BoardVertex;
        PixelShader = FadedPixel;
    }
}

// The stars.
technique Points
{
    pass P0
    {
        VertexShader = BoardVertex;
        PixelShader = FadedPixel;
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

vertexshader OverlayVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_COLOR0) in vec4 colour;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform mat4 World;
out vec4 vColour;
out vec2 vUv;
void main()
{
    vec4 placed = World * vec4(position, 1.0);
    gl_Position = vec4(placed.xy, 0.5, 1.0);
    vColour = colour;
    vUv = texcoord;
}
%}

// A board's quad on the level picture, through the scene's camera.
vertexshader BoardVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_COLOR0) in vec4 colour;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
uniform mat4 WorldViewProj;
out vec4 vColour;
out vec2 vUv;
void main()
{
    gl_Position = WorldViewProj * vec4(position, 1.0);
    vColour = colour;
    vUv = texcoord;
}
%}

pixelshader OverlayPixel
%{
uniform sampler2D Base;
uniform vec4 ScaleColor;
in vec4 vColour;
in vec2 vUv;
void main()
{
    d3d9_FragColor = texture(Base, vUv) * vColour * ScaleColor;
}
%}

pixelshader FadedPixel
%{
uniform sampler2D Base;
uniform vec4 ScaleColor;
uniform float AlphaScale;
in vec4 vColour;
in vec2 vUv;
void main()
{
    vec4 colour = texture(Base, vUv) * vColour * ScaleColor;
    colour.a *= AlphaScale;
    d3d9_FragColor = colour;
}
%}

pixelshader BarPixel
%{
uniform vec4 ScaleColor;
uniform float AlphaScale;
uniform float fBarValue;
in vec4 vColour;
in vec2 vUv;
void main()
{
    float filled = step(vUv.x, clamp(fBarValue, 0.0, 1.0));
    vec4 colour = vColour * ScaleColor;
    colour.a *= filled * AlphaScale;
    d3d9_FragColor = colour;
}
%}
