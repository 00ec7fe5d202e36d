#pragma once

// The OpenGL 3.3 core backend. Direct3D's conventions are kept by drawing every target upside down
// in memory terms (row 0 is the top, as Direct3D stores it), mapping clip-space z from 0..1 with
// clip control (or in the shaders' epilogue where it is missing), and shifting positions by half a
// pixel in the shaders' epilogue. The back buffer is drawn in the window itself, rows bottom first,
// from a whole clear of it on while it has the window's size (see GLWindowTarget.cpp); otherwise it
// is an image like the others, flipped onto the window at Present.

#include "platform/d3d9/core/Backend.h"
#include "platform/d3d9/gl/GLContext.h"
#include "platform/d3d9/gl/GLFramebuffers.h"
#include "platform/d3d9/gl/GLObjects.h"
#include "platform/d3d9/gl/GLPendingClears.h"
#include "platform/d3d9/gl/GLRectFill.h"
#include "platform/d3d9/gl/GLSpareImages.h"
#include "platform/d3d9/gl/GLState.h"
#include "platform/d3d9/gl/GLStreamBuffer.h"
#include "platform/d3d9/gl/GLWorkBatches.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace d3d9core
{
class ShaderProgramImpl;
class VertexDeclarationImpl;
} // namespace d3d9core

namespace d3d9gl
{

class GLFixedFunction;

// Whether draws must run the alpha test.
bool AlphaTestActive(const d3d9core::DeviceState& state);
// Whether one of the rectangles covers all of the storage's first level.
bool CoversWhole(const std::vector<RECT>& rects, const GLStorage& storage);

class GLBackend final : public d3d9core::Backend
{
public:
    GLBackend(std::unique_ptr<GLContext> context, D3DSWAPEFFECT swapEffect);
    ~GLBackend() override;

    bool CallableHere() const override { return context_->OnOwnerThread(); }
    bool SupportsFormat(D3DFORMAT format, UINT caps) const override;

    HRESULT ConfigurePresentation(D3DPRESENT_PARAMETERS& parameters) override;
    HRESULT Present(d3d9core::Storage& backBuffer) override;

    // GLImages.cpp
    HRESULT CreateStorage(const d3d9core::StorageDesc& desc,
                          std::unique_ptr<d3d9core::Storage>& storage) override;
    HRESULT ReadRegion(d3d9core::Storage& storage, UINT level, const d3d9core::Region& region,
                       BYTE* destination, UINT rowPitch, UINT slicePitch) override;
    HRESULT WriteRegion(d3d9core::Storage& storage, UINT level, const d3d9core::Region& region,
                        const BYTE* source, UINT rowPitch, UINT slicePitch) override;
    void GenerateMipmaps(d3d9core::Storage& storage) override;

    // GLTargets.cpp
    HRESULT Clear(const d3d9core::TargetBinding& target, const std::vector<RECT>& rects, DWORD flags,
                  D3DCOLOR colour, float z, DWORD stencil) override;
    HRESULT Blit(d3d9core::Storage& source, UINT sourceLevel, const RECT& sourceRect,
                 d3d9core::Storage& destination, UINT destinationLevel, const RECT& destinationRect,
                 D3DTEXTUREFILTERTYPE filter) override;

    // GLBuffers.cpp
    HRESULT CreateBuffer(UINT size, bool indices, std::unique_ptr<d3d9core::BackendObject>& buffer) override;
    void UpdateBuffer(d3d9core::BackendObject* buffer, UINT offset, UINT size, const BYTE* data,
                      bool discard) override;

    // GLPrograms.cpp
    HRESULT CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                          const std::vector<d3d9core::UniformInfo>& uniforms,
                          std::unique_ptr<d3d9core::BackendObject>& program, std::string& infoLog) override;

    // GLQueries.cpp
    HRESULT CreateEventQuery(std::unique_ptr<d3d9core::BackendObject>& query) override;
    void IssueEventQuery(d3d9core::BackendObject* query) override;
    bool EventQueryDone(d3d9core::BackendObject* query, bool flush) override;

    // GLDraw.cpp
    HRESULT Draw(const d3d9core::DrawCall& call, d3d9core::DeviceState& state) override;
    void SetInstanceExpansion(bool expand) override { expandInstances_ = expand; }
    std::uint64_t WorkBatches() const override { return batches_.Count(); }
    D3D9PresentPaths PresentPaths() const override { return presentPaths_; }
    float MaxPointSize() const override { return maxPointSize_; }

    // For the objects: deletes now on the device's thread, else at the next call that is.
    void DeleteObject(GLObjectKind kind, GLuint name, GLsync sync = nullptr);
    // For a storage that goes: a render target's image waits for the next target of its shape until
    // the next present (see GLSpareImages.h); anything else is deleted as above.
    void ReleaseStorage(const GLStorage& storage);

    const GLFunctions& GL() const { return context_->GL(); }
    GLState& State() { return state_; }
    bool ClipControl() const { return context_->HasClipControl(); }
    // Makes the context current and deletes what was released on other threads.
    void Enter();
    // Compiles and links a program from our GLSL (prologue and epilogue added); 0 on failure.
    GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, bool alphaTest,
                        std::string& infoLog, const std::string& vertexHeader = {},
                        const std::string& vertexFetch = {});
    // The program's variant with or without the alpha test, built on first use; null when it fails.
    GLProgramVariant* Variant(GLProgram& program, bool alphaTest, std::string* infoLog = nullptr);
    // The variant whose vertex stage fetches the declaration's inputs itself; null when it fails.
    GLProgramVariant* ExpandedVariant(GLProgram& program, const d3d9core::VertexDeclarationImpl& declaration,
                                      bool alphaTest);
    // Sets the half-pixel, clip-space and alpha-test uniforms of the epilogue.
    void UploadConventions(GLProgramVariant& program, const d3d9core::DeviceState& state);

private:
    struct PendingDelete
    {
        GLObjectKind kind;
        GLuint name;
        GLsync sync;
    };

    void DeleteNow(GLObjectKind kind, GLuint name, GLsync sync);
    void DeleteSpareImages();
    HRESULT BindTargets(const d3d9core::DeviceState& state);
    // Held clears that the draw would overtake: of the textures it samples, of the images it draws into.
    void DoClearsBeforeDraw(const d3d9core::DeviceState& state, GLuint framebuffer,
                            const GLColourAttachments& colours, const GLStorage* depth);
    // GLWindowTarget.cpp
    bool WindowHolds(const GLStorage& storage) const;
    bool DrawsInWindow(const d3d9core::DeviceState& state, const GLStorage& colour) const;
    bool ClearsInWindow(const d3d9core::TargetBinding& target, const std::vector<RECT>& rects,
                        DWORD flags) const;
    // Holds a clear of the colour of a back buffer whose picture is (from now on) in the window.
    void HoldWindowClear(GLStorage& backBuffer, GLClear clear);
    // Turns draws towards the window's rows.
    void BindWindow(GLStorage& backBuffer);
    void BindImageRows();
    // Brings a picture kept in the window back into its image, before the image itself is used; the
    // window's held clears become held clears of the image.
    void TakeFromWindow(GLStorage& storage);
    void TakeFromWindow(d3d9core::Storage* storage);
    // A rectangle in Direct3D's rows as the bound target counts them.
    Rect TargetRect(const Rect& rect) const;
    void ApplyRenderStates(const d3d9core::DeviceState& state);
    void ApplyViewport(const d3d9core::DeviceState& state);
    // The size of the points of a draw of points.
    void ApplyPointSize(const d3d9core::DeviceState& state);
    // How far the viewport of the draw is widened on every side, so that points whose centres lie
    // outside it are not thrown away whole (see GLStateApply.cpp).
    GLint PointGuardOf(const d3d9core::DrawCall& call, const d3d9core::DeviceState& state) const;
    void ApplyTextures(const d3d9core::DeviceState& state);
    void ApplySampler(GLuint unit, const std::array<DWORD, D3D9_SAMPLER_STATE_COUNT>& states);
    bool UseProgram(const d3d9core::DeviceState& state, bool transformedVertices);
    // Links a variant from the two stages and finds its uniforms; false when it does not build.
    bool LinkVariant(GLProgramVariant& variant, const GLProgram& program, bool alphaTest, std::string& log,
                     const std::string& vertexSource, const std::string& vertexHeader,
                     const std::string& vertexFetch);
    // GLInstanceDraw.cpp
    HRESULT DrawExpanded(const d3d9core::DrawCall& call, d3d9core::DeviceState& state);
    // GLImages.cpp
    HRESULT WriteDecodedBlocks(GLStorage& storage, UINT level, const d3d9core::Region& region,
                               const BYTE* source, UINT rowPitch);
    void BindWords(GLuint unit, GLBuffer& buffer, GLenum format);
    void UploadUniforms(d3d9core::ShaderProgramImpl& program, GLProgramVariant& variant);
    HRESULT BindVertexInput(const d3d9core::DrawCall& call, const d3d9core::DeviceState& state,
                            uintptr_t& indexOffset);
    GLVertexArray& VertexArrayFor(d3d9core::VertexDeclarationImpl& declaration);

    std::unique_ptr<GLContext> context_;
    GLState state_;
    GLFramebuffers framebuffers_;
    // Its objects are made at its first fill, while the context is current; they go before it does.
    std::unique_ptr<GLRectFill> rectFill_;
    GLWorkBatches batches_;
    D3D9PresentPaths presentPaths_;
    GLPendingClears pendingClears_;
    std::unique_ptr<GLStreamBuffer> userVertices_;
    std::unique_ptr<GLStreamBuffer> userIndices_;
    std::unique_ptr<GLFixedFunction> fixedFunction_;
    std::array<GLuint, kDrawTextureUnits> samplers_{};
    std::array<std::array<DWORD, D3D9_SAMPLER_STATE_COUNT>, kDrawTextureUnits> samplerStates_{};
    std::array<bool, kDrawTextureUnits> samplerKnown_{};
    bool expandInstances_ = false;
    // DXT images are held decoded: the driver samples them on the processor, where a block decode per
    // texel fetch costs more than the memory it saves (or it cannot hold them at all).
    bool decodeDxt_ = false;
    GLint largestBufferTexels_ = 0;
    GLuint emptyVertexArray_ = 0;
    float maxPointSize_ = 1.0f;
    // The widening of the current draw's viewport (see PointGuardOf), 0 for most draws.
    GLint pointGuard_ = 0;
    // The window's height while draws go into it (its rows run bottom first), else 0.
    GLint windowRows_ = 0;
    // Whether the window's colour is four 8-bit channels, as the back buffer's image would be.
    bool windowIsRgba8_ = false;
    bool keepsPictureAfterPresent_ = false;
    GLSpareImages spareImages_;
    std::mutex pendingMutex_;
    std::vector<PendingDelete> pending_;
};

} // namespace d3d9gl
