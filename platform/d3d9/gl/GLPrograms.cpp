/*
 * Turns a program's vertex and fragment text into linked GL programs and keeps their uniforms up
 * to date. A program has variants, with and without the alpha test and further ones per vertex
 * layout that fetch their own inputs; they are linked on first request, and a failure is
 * remembered so that it is not tried again. Variant and ExpandedVariant both go through
 * LinkVariant, which links and then looks up the locations that the two upload methods depend on.
 * Those methods write to whichever program is in use, so the variant must be made current first.
 * Uniform values belong to a GL program object, hence each variant keeps its own record of what it
 * was last sent.
 */
#include "platform/d3d9/D3D9Results.h"
#include "platform/d3d9/core/DeviceState.h"
#include "platform/d3d9/core/ShaderProgramImpl.h"
#include "platform/d3d9/core/UniformScanner.h"
#include "platform/d3d9/core/VertexDeclarationImpl.h"
#include "platform/d3d9/gl/GLBackend.h"
#include "platform/d3d9/gl/GLInstanceExpansion.h"
#include "platform/d3d9/gl/GLLinkStages.h"
#include "platform/d3d9/gl/GLShaderText.h"

namespace d3d9gl
{
namespace
{
// 1/256 of a pixel in normalised device units is 2 / 256 / height.
constexpr float kTopEdgeBias = 2.0f / 256.0f;

std::string ShaderLog(const GLFunctions& gl, GLuint shader)
{
    // The length GL reports counts the terminating null, so a buffer of that size has room for the
    // whole text. It is 0 when there is no log, and the second call is then skipped.
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        gl.GetShaderInfoLog(shader, length, nullptr, log.data());
    return log;
}

std::string ProgramLog(const GLFunctions& gl, GLuint program)
{
    GLint length = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        gl.GetProgramInfoLog(program, length, nullptr, log.data());
    return log;
}

// Returns 0 when the text does not compile, with the shader already deleted. The driver's log is
// appended to infoLog under the stage's name, so errors of an earlier stage stay in it.
GLuint Compile(const GLFunctions& gl, GLenum stage, const std::string& text, std::string& infoLog)
{
    const GLuint shader = gl.CreateShader(stage);
    const char* source = text.c_str();
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    infoLog += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + ShaderLog(gl, shader);
    gl.DeleteShader(shader);
    return 0;
}

// Writes all elements of one uniform into the program in use. The values are read as tightly
// packed 32-bit floats or ints, and matrices go untransposed, so GL takes them column by column.
void UploadUniform(const GLFunctions& gl, GLint location, const d3d9core::UniformInfo& u, const BYTE* values)
{
    const auto count = static_cast<GLsizei>(u.elements);
    const auto* floats = reinterpret_cast<const GLfloat*>(values);
    const auto* ints = reinterpret_cast<const GLint*>(values);
    switch (u.type)
    {
    case D3D9UniformType::Float:
        return gl.Uniform1fv(location, count, floats);
    case D3D9UniformType::Float2:
        return gl.Uniform2fv(location, count, floats);
    case D3D9UniformType::Float3:
        return gl.Uniform3fv(location, count, floats);
    case D3D9UniformType::Float4:
        return gl.Uniform4fv(location, count, floats);
    case D3D9UniformType::Int2:
        return gl.Uniform2iv(location, count, ints);
    case D3D9UniformType::Int3:
        return gl.Uniform3iv(location, count, ints);
    case D3D9UniformType::Int4:
        return gl.Uniform4iv(location, count, ints);
    case D3D9UniformType::Float2x2:
        return gl.UniformMatrix2fv(location, count, GL_FALSE, floats);
    case D3D9UniformType::Float3x3:
        return gl.UniformMatrix3fv(location, count, GL_FALSE, floats);
    case D3D9UniformType::Float4x4:
        return gl.UniformMatrix4fv(location, count, GL_FALSE, floats);
    // GLSL bools can be set through the integer call, and samplers must be: their value is the
    // number of a texture unit.
    case D3D9UniformType::Int:
    case D3D9UniformType::Bool:
    case D3D9UniformType::Sampler:
        return gl.Uniform1iv(location, count, ints);
    }
}
} // namespace

GLuint GLBackend::BuildProgram(const std::string& vertexSource, const std::string& fragmentSource,
                               bool alphaTest, std::string& infoLog, const std::string& vertexHeader,
                               const std::string& vertexFetch)
{
    Enter();
    // LinkStages only appends to the log, so text from an earlier build has to go here.
    infoLog.clear();
    return LinkStages(GL(), WrapVertexSource(vertexSource, vertexHeader, vertexFetch),
                      WrapFragmentSource(fragmentSource, alphaTest), infoLog);
}

// Takes finished GLSL and wraps nothing, so it also serves the rectangle fill, whose shaders bring
// their own main and version line. Returns 0 on failure with the reason appended to infoLog; on
// success the caller owns the program.
GLuint LinkStages(const GLFunctions& gl, const std::string& vertexText, const std::string& fragmentText,
                  std::string& infoLog)
{
    // Both stages are compiled even if the first one fails, so a single attempt reports the errors
    // of both.
    const GLuint vertex = Compile(gl, GL_VERTEX_SHADER, vertexText, infoLog);
    const GLuint fragment = Compile(gl, GL_FRAGMENT_SHADER, fragmentText, infoLog);
    GLuint program = 0;
    if (vertex && fragment)
    {
        program = gl.CreateProgram();
        gl.AttachShader(program, vertex);
        gl.AttachShader(program, fragment);
        gl.LinkProgram(program);
        GLint linked = GL_FALSE;
        gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            // The log must be read before the program is deleted, as it goes with it.
            infoLog += "link: " + ProgramLog(gl, program);
            gl.DeleteProgram(program);
            program = 0;
        }
    }
    // A shader attached to a program is only marked for deletion and lives until the program lets
    // go of it. Deleting it here therefore leaves a linked program intact and frees the one good
    // stage when the other failed.
    if (vertex)
        gl.DeleteShader(vertex);
    if (fragment)
        gl.DeleteShader(fragment);
    return program;
}

// Must run once per variant, since the locations are appended to its list; the callers ensure it
// by checking for a name or a recorded failure first.
bool GLBackend::LinkVariant(GLProgramVariant& variant, const GLProgram& program, bool alphaTest,
                            std::string& log, const std::string& vertexSource,
                            const std::string& vertexHeader, const std::string& vertexFetch)
{
    variant.name =
        BuildProgram(vertexSource, program.fragmentSource, alphaTest, log, vertexHeader, vertexFetch);
    if (!variant.name)
    {
        variant.failed = true;
        return false;
    }
    const GLFunctions& gl = GL();
    // Location i belongs to uniform i of the program, the pairing UploadUniforms indexes by. A
    // uniform the linker dropped as unused gets -1 but keeps its place.
    for (const std::string& name : program.uniformNames)
        variant.uniformLocations.push_back(gl.GetUniformLocation(variant.name, name.c_str()));
    // With 0 recorded, UploadUniforms passes over a uniform whose version is still 0; linking has
    // already given it zero or its GLSL initialiser.
    variant.uploadedVersions.assign(program.uniformNames.size(), 0);
    // These uniforms are declared by the wrapper text. One that a variant does not use is dropped
    // by the linker and yields -1, which UploadConventions checks before each write.
    variant.fixupLocation = gl.GetUniformLocation(variant.name, "d3d9_PositionFixup");
    variant.alphaTestLocation = gl.GetUniformLocation(variant.name, "d3d9_AlphaTest");
    variant.viewportLocation = gl.GetUniformLocation(variant.name, "d3d9_Viewport");
    variant.windowRowsLocation = gl.GetUniformLocation(variant.name, "d3d9_WindowRows");
    variant.viewScaleLocation = gl.GetUniformLocation(variant.name, "d3d9_ViewScale");
    return true;
}

// Returns null if the variant does not link, now or on an earlier call. infoLog is written only by
// the call that attempts the build; a remembered result leaves it as it was.
GLProgramVariant* GLBackend::Variant(GLProgram& program, bool alphaTest, std::string* infoLog)
{
    GLProgramVariant& variant = program.variants[alphaTest ? 1 : 0];
    if (variant.name)
        return &variant;
    if (variant.failed)
        return nullptr;
    std::string log;
    const bool linked = LinkVariant(variant, program, alphaTest, log, program.vertexSource, {}, {});
    if (infoLog)
        *infoLog = log;
    return linked ? &variant : nullptr;
}

// Finds or builds the variant whose vertex text fetches its inputs itself. That text depends on
// the declaration's attributes, so a variant is found by the key of that layout together with the
// alpha test. Returns null for one that failed to link.
GLProgramVariant* GLBackend::ExpandedVariant(GLProgram& program,
                                             const d3d9core::VertexDeclarationImpl& declaration,
                                             bool alphaTest)
{
    const std::string layout = ExpandedLayoutKey(declaration.Attributes());
    for (GLExpandedVariant& known : program.expanded)
    {
        if (known.layout == layout && known.alphaTest == alphaTest)
            return known.variant.failed ? nullptr : &known.variant;
    }
    // The entry is added before the link so that a failure is recorded in it; the next request for
    // the same layout then ends in the loop above.
    program.expanded.push_back(GLExpandedVariant{layout, alphaTest, {}});
    GLProgramVariant& variant = program.expanded.back().variant;
    const ExpandedVertexText text = ExpandVertexSource(program.vertexSource, declaration.Attributes());
    std::string log;
    if (!LinkVariant(variant, program, alphaTest, log, text.source, text.header, text.fetch))
        return nullptr;
    const GLFunctions& gl = GL();
    // Uniform1i writes to the program in use, so this one is made current, and it stays so on
    // return. The units are set once here because a program keeps its sampler values until it is
    // linked again.
    state_.UseProgram(variant.name);
    for (GLuint s = 0; s < kExpandedStreams; ++s)
    {
        const std::string name = "d3d9_Streams[" + std::to_string(s) + "]";
        gl.Uniform1i(gl.GetUniformLocation(variant.name, name.c_str()),
                     static_cast<GLint>(kFirstInstanceFetchUnit + s));
    }
    // The indices take the unit right after the streams: stream s reads unit
    // kFirstInstanceFetchUnit + s, with s below kExpandedStreams.
    gl.Uniform1i(gl.GetUniformLocation(variant.name, "d3d9_Indices"),
                 static_cast<GLint>(kFirstInstanceFetchUnit + kExpandedStreams));
    variant.streamPlacesLocation = gl.GetUniformLocation(variant.name, "d3d9_StreamPlaces");
    variant.expandedDrawLocation = gl.GetUniformLocation(variant.name, "d3d9_ExpandedDraw");
    return &variant;
}

HRESULT GLBackend::CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                 const std::vector<d3d9core::UniformInfo>& uniforms,
                                 std::unique_ptr<d3d9core::BackendObject>& program, std::string& infoLog)
{
    // The names keep the order of the uniforms, which is what lets locations, versions and
    // uniforms share one index later.
    std::vector<std::string> names;
    for (const d3d9core::UniformInfo& uniform : uniforms)
        names.push_back(uniform.name);
    auto made = std::make_unique<GLProgram>(*this, vertexSource, fragmentSource, std::move(names));
    // The variant without the alpha test is built now, so compile errors reach the caller.
    if (!Variant(*made, false, &infoLog))
        return D3DERR_INVALIDCALL;
    program = std::move(made);
    return D3D_OK;
}

void GLBackend::UploadUniforms(d3d9core::ShaderProgramImpl& program, GLProgramVariant& variant)
{
    // The sum stands in for comparing every version, so an unchanged program costs one test per
    // draw. This holds as long as versions only grow; one rising while another fell could leave
    // the sum the same.
    if (program.VersionSum() == variant.uploadedSum)
        return;
    const auto& uniforms = program.Uniforms();
    for (size_t i = 0; i < uniforms.size(); ++i)
    {
        if (program.Version(i) == variant.uploadedVersions[i])
            continue;
        if (variant.uniformLocations[i] >= 0)
            UploadUniform(GL(), variant.uniformLocations[i], uniforms[i], program.Values(uniforms[i]));
        // The version is recorded even where the location is -1, so an unused uniform is not
        // looked at as changed in every later pass.
        variant.uploadedVersions[i] = program.Version(i);
    }
    variant.uploadedSum = program.VersionSum();
}

// Sends the values the wrapper text needs to turn Direct3D's conventions into OpenGL's. Each is
// compared with what this variant last received and sent only if it differs and the program uses
// it.
void GLBackend::UploadConventions(GLProgramVariant& program, const d3d9core::DeviceState& state)
{
    // A viewport of size 0 counts as 1, which keeps the divisions below finite.
    const float width = state.viewport.Width ? static_cast<float>(state.viewport.Width) : 1.0f;
    const float height = state.viewport.Height ? static_cast<float>(state.viewport.Height) : 1.0f;
    const bool clip = ClipControl();
    // Besides the half-pixel shift, y moves up by 1/256 of a pixel: an edge that runs exactly through
    // pixel centres then covers them when it is a top edge and not when it is a bottom edge, as
    // Direct3D's top-left rule has it (OpenGL, drawing y downwards, would leave out the top row of a
    // full-screen quad instead).
    const float up = kTopEdgeBias / height;
    // Without clip control the shaders flip y for an image; the window's rows already run upwards.
    const bool flipInShader = !clip && !windowRows_;
    // A pixel is 2 / width wide in device units, so 1 / width is half of one. For 640 x 480 with
    // clip control this gives x = 0.0015625, y = -0.0020833 + 0.0000163 = -0.0020670, then 1 and
    // 1, which leave y and z alone. Without clip control an image gets -1 and 2 there, the window
    // 1 and 2.
    const std::array<float, 4> fixup{1.0f / width, -1.0f / height + up, flipInShader ? -1.0f : 1.0f,
                                     clip ? 1.0f : 2.0f};
    if (fixup != program.fixup && program.fixupLocation >= 0)
    {
        GL().Uniform4f(program.fixupLocation, fixup[0], fixup[1], fixup[2], fixup[3]);
        program.fixup = fixup;
    }
    const std::array<float, 4> viewport{static_cast<float>(state.viewport.X),
                                        static_cast<float>(state.viewport.Y), width, height};
    if (viewport != program.viewport && program.viewportLocation >= 0)
    {
        GL().Uniform4f(program.viewportLocation, viewport[0], viewport[1], viewport[2], viewport[3]);
        program.viewport = viewport;
    }
    const auto windowRows = static_cast<float>(windowRows_);
    if (windowRows != program.windowRows && program.windowRowsLocation >= 0)
    {
        GL().Uniform1fv(program.windowRowsLocation, 1, &windowRows);
        program.windowRows = windowRows;
    }
    // The guard counts pointGuard_ pixels on both sides. With width 640 and pointGuard_ 16 the
    // scale is 640 / 672 = 0.952, so in a viewport 672 wide the picture still spans 640 pixels. A
    // guard of 0 gives 1.
    const auto guard = static_cast<float>(2 * pointGuard_);
    const std::array<float, 2> viewScale{width / (width + guard), height / (height + guard)};
    if (viewScale != program.viewScale && program.viewScaleLocation >= 0)
    {
        GL().Uniform2f(program.viewScaleLocation, viewScale[0], viewScale[1]);
        program.viewScale = viewScale;
    }
    // Only the low byte of the reference counts, so 0x1FF compares as 255, matching the 0..255
    // range to which the shader scales alpha.
    const std::array<float, 2> test{static_cast<float>(state.renderStates[D3DRS_ALPHAFUNC]),
                                    static_cast<float>(state.renderStates[D3DRS_ALPHAREF] & 0xFFu)};
    if (test != program.alphaTest && program.alphaTestLocation >= 0)
    {
        GL().Uniform2f(program.alphaTestLocation, test[0], test[1]);
        program.alphaTest = test;
    }
}

// A test that lets everything pass counts as off, so such draws can use the variant without a
// discard.
bool AlphaTestActive(const d3d9core::DeviceState& state)
{
    return state.renderStates[D3DRS_ALPHATESTENABLE] != FALSE &&
           state.renderStates[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS;
}

} // namespace d3d9gl
