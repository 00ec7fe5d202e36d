#pragma once

// The program draws use when no program of the caller's is set: Direct3D's fixed-function pipeline
// for what the game's plain draws need. Positions are transformed by world x view x projection, or
// taken as pre-transformed screen positions (POSITIONT); the colour is the diffuse colour combined
// with stage 0's texture by the stage's colour and alpha operations (disable, select, modulate,
// add) over the diffuse colour, the texture and the texture factor. There is no lighting or fog.

#include "platform/d3d9/core/DeviceState.h"
#include "platform/d3d9/gl/GLObjects.h"

#include <array>

namespace d3d9gl
{

class GLBackend;

class GLFixedFunction
{
public:
    explicit GLFixedFunction(GLBackend& backend);

    // Makes the program current for a draw with its uniforms set; false when it does not build.
    bool Use(const d3d9core::DeviceState& state, bool transformedVertices, bool stageTextureIs2D,
             bool alphaTest);

private:
    struct Values
    {
        std::array<float, 16> worldViewProjection{};
        std::array<float, 4> viewport{};
        int transformed = -1;
        std::array<int, 4> colourStage{};
        std::array<int, 4> alphaStage{};
        std::array<float, 4> textureFactor{};
        bool operator==(const Values&) const = default;
    };

    struct Locations
    {
        GLint worldViewProjection = -1, viewport = -1, transformed = -1, colourStage = -1, alphaStage = -1,
              textureFactor = -1;
        Values current;
        bool uploaded = false;
        bool found = false;
    };

    void Upload(Locations& locations, const Values& values);

    GLBackend& backend_;
    GLProgram program_;
    std::array<Locations, 2> locations_;
};

} // namespace d3d9gl
