// The LED screens behind a stage. Each screen mesh is a grid of ScreenRes LEDs over its second
// texture coordinates (0..1 across the screen); every LED shows one texel of the content picture
// (BaseTexture) from the window that starts at ContentStart and spans ContentSize, its brightness
// mapped through the three tones (dark to LowTone, middle to MidTone, bright to HighTone) and shaped
// by the picture of one LED (L1).
//
// "Screens" draws them into the glow's target (blending off), each pixel's alpha the light of its LED;
// "ScreensEdges" blends them over the background, the LEDs' dark gaps dimmed and the screen's outer
// rim see-through.

texture BaseTexture;
texture L1;
float4 LowTone = {0, 0, 0, 1};
float4 MidTone = {0.5, 0.5, 0.5, 1};
float4 HighTone = {1, 1, 1, 1};
float4 ScreenRes = {1, 1, 0, 0};
float4 InvScreenRes = {1, 1, 0, 0};
float4 ContentSize = {1, 1, 0, 0};
float4 ContentStart = {0, 0, 0, 0};
float4x4 World = {1, 0, 0, 0,
                  0, 1, 0, 0,
                  0, 0, 1, 0,
                  0, 0, 0, 1};
float4x4 View = {1, 0, 0, 0,
                 0, 1, 0, 0,
                 0, 0, 1, 0,
                 0, 0, 0, 1};
float4x4 Projection = {1, 0, 0, 0,
                       0, 1, 0, 0,
                       0, 0, 1, 0,
                       0, 0, 0, 1};
float4x4 WorldViewProj = {1, 0, 0, 0,
                          0, 1, 0, 0,
                          0, 0, 1, 0,
                          0, 0, 0, 1};

sampler Content = sampler_state
{
    Texture = <BaseTexture>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Wrap;
};

sampler LED = sampler_state
{
    Texture = <L1>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = None;
    AddressU = Clamp;
    AddressV = Clamp;
};

technique Screens
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, OpaquePixel;
    }
}

technique ScreensEdges
{
    pass P0
    {
        VertexShader = ScreenVertex;
        PixelShader = Common, EdgesPixel;
    }
}

vertexshader ScreenVertex
%{
layout(location = D3D9_POSITION0) in vec3 position;
layout(location = D3D9_TEXCOORD1) in vec2 screenUv;
uniform mat4 WorldViewProj;
out vec2 vUv;
void main()
{
    gl_Position = WorldViewProj * vec4(position, 1.0);
    vUv = screenUv;
}
%}

glsl Common
%{
uniform sampler2D Content;
uniform sampler2D LED;
uniform vec4 LowTone;
uniform vec4 MidTone;
uniform vec4 HighTone;
uniform vec4 ScreenRes;
uniform vec4 InvScreenRes;
uniform vec4 ContentSize;
uniform vec4 ContentStart;
in vec2 vUv;

// The LED's colour (rgb) and how much of the cell it lights (a).
vec4 LEDLight()
{
    vec2 grid = vUv * ScreenRes.xy;
    vec2 cell = min(floor(grid), max(ScreenRes.xy - 1.0, vec2(0.0)));
    vec2 inCell = grid - cell;
    vec2 texel = ContentStart.xy + (cell + 0.5) * InvScreenRes.xy * ContentSize.xy;
    float level = dot(texture(Content, texel).rgb, vec3(0.3, 0.59, 0.11));
    vec3 tone = level < 0.5 ? mix(LowTone.rgb, MidTone.rgb, level * 2.0)
                            : mix(MidTone.rgb, HighTone.rgb, level * 2.0 - 1.0);
    vec4 shape = texture(LED, inCell);
    float lit = max(shape.a * max(max(shape.r, shape.g), shape.b), 0.0);
    return vec4(tone * lit, lit);
}
%}

pixelshader OpaquePixel
%{
void main()
{
    // The glow is laid over the frame by its alpha: only the LEDs' light carries any.
    vec4 light = LEDLight();
    d3d9_FragColor = vec4(light.rgb, light.a);
}
%}

pixelshader EdgesPixel
%{
void main()
{
    vec4 light = LEDLight();
    // The outermost LED of each side fades out.
    vec2 rim = min(vUv, 1.0 - vUv) / max(InvScreenRes.xy, vec2(1e-4));
    float edge = clamp(min(rim.x, rim.y), 0.0, 1.0);
    d3d9_FragColor = vec4(light.rgb, max(light.a, 0.35) * edge);
}
%}
