#pragma once

// The program draws use when no program of the caller's is set: Direct3D's fixed-function pipeline
// for what the game's plain draws need. Positions are transformed by world x view x projection, or
// taken as pre-transformed screen positions (POSITIONT); the colour is the diffuse colour combined
// with stage 0's texture by the stage's colour and alpha operations (disable, select, modulate,
// add) over the diffuse colour, the texture and the texture factor. There is no lighting or fog.

#include "platform/d3d9/core/DeviceState.h"
#include "platform/d3d9/gl/GLObjects.h"

#include <array>
#include <memory>

namespace d3d9gl
{

class GLBackend;

class GLFixedFunction
{
public:
    // Null when the program does not build.
    static std::unique_ptr<GLFixedFunction> Create(GLBackend& backend);

    GLProgram& Program() { return *program_; }
    // Sets the uniforms for a draw with the program in use.
    void Apply(const d3d9core::DeviceState& state, bool transformedVertices, bool stageTextureIs2D);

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

    explicit GLFixedFunction(std::unique_ptr<GLProgram> program);
    void Upload(const Values& values);

    std::unique_ptr<GLProgram> program_;
    GLint worldViewProjection_ = -1, viewport_ = -1, transformed_ = -1, colourStage_ = -1, alphaStage_ = -1,
          textureFactor_ = -1;
    Values current_;
    bool uploaded_ = false;
};

} // namespace d3d9gl
