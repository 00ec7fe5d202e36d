// Text objects and overlays drawn from a texture (the shared text target, an image): quads whose
// positions, after the object's World matrix, are normalised screen coordinates (x -1 at the left to
// 1 at the right, y -1 at the bottom to 1 at the top). The texture is multiplied by the vertex colour
// and by ScaleColor. Blending is left as the caller set it.

texture BaseTexture;
float4 ScaleColor = {1, 1, 1, 1};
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
