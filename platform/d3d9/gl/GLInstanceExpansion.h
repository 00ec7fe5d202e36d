#pragma once

// Instanced draws for drivers that shade vertices on the calling thread. Mesa's software rasterisers
// run their whole vertex pipeline once per instance of an instanced draw (its setup, its allocations
// and its hand-over to the rasteriser included), so a draw of a few instances costs as many small
// draws. There the backend makes the draw one plain draw of instance count x index count vertices: its
// vertex stage works out its instance and its index from the vertex number and reads the index and
// every attribute itself, from the buffers seen as buffer textures of 32-bit words (the indices at
// their own width). The program gets a variant per vertex layout whose attribute inputs are filled
// that way before the program's own main runs; what the program computes is unchanged.
//
// That stage shades every index of every instance (six vertices for a quad, not four) and reads each
// word through the sampler, so its cost grows faster with the instances than the driver's own
// per-instance runs: on llvmpipe a quad made plain costs about two and a half times its instanced run
// once there are thousands (the particles' slices), and about the same with a few dozen (the faces).
// Draws of more than kMostExpandedInstances instances stay instanced.

#include "platform/d3d9/core/VertexDeclarationImpl.h"
#include "platform/d3d9/gl/GLFunctions.h"

#include <string>
#include <vector>

namespace d3d9core
{
class DeviceState;
struct DrawCall;
} // namespace d3d9core

namespace d3d9gl
{

// Streams a layout may read from this way, and the texture units their words are bound to: the
// streams' from kFirstInstanceFetchUnit on, the indices' after them.
inline constexpr unsigned kExpandedStreams = 4;

inline constexpr UINT kMostExpandedInstances = 256;

// Whether a draw can go this way: an instanced list of points, lines or triangles from an index buffer
// through a program, of at most kMostExpandedInstances instances, every stream's offset and stride on
// whole words, attribute types the fetch reads, from the first kExpandedStreams streams, and no buffer
// larger than `largestWords` words.
bool CanExpandInstances(const d3d9core::DrawCall& call, const d3d9core::DeviceState& state,
                        unsigned largestWords);

// What tells the layouts' variants apart: each attribute's stream, offset, type and location.
std::string ExpandedLayoutKey(const std::vector<d3d9core::DeclAttribute>& attributes);

// The vertex stage's GLSL for the layout: the program's own text with its attribute inputs made plain
// globals, the declarations it needs before it, and after it the function d3d9_FetchInputs that
// fills them.
struct ExpandedVertexText
{
    std::string header;
    std::string source;
    std::string fetch;
};
ExpandedVertexText ExpandVertexSource(const std::string& userSource,
                                      const std::vector<d3d9core::DeclAttribute>& attributes);

// The uniforms of the variant that place the draw: per stream (offset in words, stride in words,
// step: 0 every vertex, n every n instances, -1 the first element only), and (indices per instance,
// first index, base vertex, 0).
struct ExpandedDrawPlacement
{
    GLint streams[kExpandedStreams][4] = {};
    GLint draw[4] = {};
};
ExpandedDrawPlacement PlaceExpandedDraw(const d3d9core::DrawCall& call, const d3d9core::DeviceState& state);

} // namespace d3d9gl
