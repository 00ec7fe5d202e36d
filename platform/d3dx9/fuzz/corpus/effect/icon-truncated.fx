// The front end's shared text objects and small icons: quads whose positions, after the object's
// World matrix, are normalised screen coordinates (x -1 at the left to 1 at the right, y -1 at the
// bottom to 1 at the top). The picture is multiplied by the vertex colour and by ScaleColor.
//
// NoMatte draws the picture as it is; Matte also takes its opacity from the alpha of MatteTexture
// over the quad. Blending is left as the caller set it.

texture BaseTexture;
texture MatteTexture;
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

sampler Matte = sampler_state
{
    Texture = <MatteTexture>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique NoMatte
{
    pass P0
    {
        VertexShader = IconVertex;
        PixelShader = Common, NoMattePixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

technique Matte
{
    pass P0
    {
        VertexShader = IconVertex;
        PixelShader = Common, MattePixel;
        CullMode = None;
        ZWriteEnable = false;
    }
}

vertexshader IconVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_COLOR0) in vec4 colour;
layout(