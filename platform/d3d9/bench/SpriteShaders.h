/*
 * Holds one textured, vertex-coloured sprite program in two GLSL dialects; a change to one text
 * needs the same change in its twin for both to draw alike.
 */
#pragma once

// The sprite program, once for our device (its GLSL conventions) and once as plain OpenGL takes it.

namespace spritebench
{

// Turns top-left pixel positions into clip space, flipping y: on a 1280 x 720 screen (640, 0)
// becomes (0, 1). The text needs a prefix that defines the D3D9_ names before it compiles.
inline constexpr const char* kSpriteVertexShader = R"(
layout(location = D3D9_POSITION0) in vec2 position;
layout(location = D3D9_TEXCOORD0) in vec2 texcoord;
layout(location = D3D9_COLOR0) in vec4 colour;
uniform vec2 screenSize;
out vec2 vTexcoord;
out vec4 vColour;
void main()
{
    gl_Position = vec4(position.x / screenSize.x * 2.0 - 1.0, 1.0 - position.y / screenSize.y * 2.0, 0.5, 1.0);
    vTexcoord = texcoord;
    vColour = colour;
}
)";

inline constexpr const char* kSpriteFragmentShader = R"(
in vec2 vTexcoord;
in vec4 vColour;
uniform sampler2D image;
void main() { d3d9_FragColor = texture(image, vTexcoord) * vColour; }
)";

// Locations 0, 8 and 4 must match the attribute indices the vertex setup uses.
inline constexpr const char* kPlainVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 8) in vec2 texcoord;
layout(location = 4) in vec4 colour;
uniform vec2 screenSize;
out vec2 vTexcoord;
out vec4 vColour;
void main()
{
    gl_Position = vec4(position.x / screenSize.x * 2.0 - 1.0, 1.0 - position.y / screenSize.y * 2.0, 0.5, 1.0);
    vTexcoord = texcoord;
    vColour = colour;
}
)";

inline constexpr const char* kPlainFragmentShader = R"(#version 330 core
in vec2 vTexcoord;
in vec4 vColour;
uniform sampler2D image;
layout(location = 0) out vec4 fragColour;
void main() { fragColour = texture(image, vTexcoord) * vColour; }
)";

} // namespace spritebench
