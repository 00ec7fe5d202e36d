/*
 * Keeps one list of OpenGL entry points and turns it into a struct of typed function pointers,
 * through which the rest of the backend calls OpenGL. The list is a macro that takes another
 * macro: the struct expands it to declare its members, and Load expands it again to fill them.
 * Load needs a current context and must have returned true before the listed members are called.
 * HasExtension goes through two of those members itself, so it has the same need. ClipControl
 * stands outside the list because a context may lack it, and callers have to test it for null.
 */
#pragma once

// The OpenGL 3.3 core entry points the backend calls, loaded through SDL for the current context.

#include <GL/glcorearb.h>

// Each row gives the pointer type, the member name and the exact exported name. The row for Enable
// becomes "PFNGLENABLEPROC Enable = nullptr;" in the struct and a lookup of "glEnable" in Load. A
// row added here needs no other change, but it makes the function required: Load then fails on a
// context where SDL returns null for it. The compiler cannot check the quoted name against the
// type, because Load casts the address, so the three parts have to be matched by hand. A line
// comment between rows would swallow the rows after it, as the backslashes join them into one
// line.
#define RE_GL_REQUIRED_FUNCTIONS(X)                                                                          \
    X(PFNGLGETERRORPROC, GetError, "glGetError")                                                             \
    X(PFNGLGETSTRINGPROC, GetString, "glGetString")                                                          \
    X(PFNGLGETSTRINGIPROC, GetStringi, "glGetStringi")                                                       \
    X(PFNGLGETINTEGERVPROC, GetIntegerv, "glGetIntegerv")                                                    \
    X(PFNGLENABLEPROC, Enable, "glEnable")                                                                   \
    X(PFNGLDISABLEPROC, Disable, "glDisable")                                                                \
    X(PFNGLVIEWPORTPROC, Viewport, "glViewport")                                                             \
    X(PFNGLDEPTHRANGEPROC, DepthRange, "glDepthRange")                                                       \
    X(PFNGLSCISSORPROC, Scissor, "glScissor")                                                                \
    X(PFNGLCLEARCOLORPROC, ClearColor, "glClearColor")                                                       \
    X(PFNGLCLEARDEPTHPROC, ClearDepth, "glClearDepth")                                                       \
    X(PFNGLCLEARSTENCILPROC, ClearStencil, "glClearStencil")                                                 \
    X(PFNGLCLEARPROC, Clear, "glClear")                                                                      \
    X(PFNGLCOLORMASKPROC, ColorMask, "glColorMask")                                                          \
    X(PFNGLCOLORMASKIPROC, ColorMaski, "glColorMaski")                                                       \
    X(PFNGLDEPTHMASKPROC, DepthMask, "glDepthMask")                                                          \
    X(PFNGLSTENCILMASKSEPARATEPROC, StencilMaskSeparate, "glStencilMaskSeparate")                            \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, "glDepthFunc")                                                          \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, "glBlendFuncSeparate")                                  \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate, "glBlendEquationSeparate")                      \
    X(PFNGLBLENDCOLORPROC, BlendColor, "glBlendColor")                                                       \
    X(PFNGLCULLFACEPROC, CullFace, "glCullFace")                                                             \
    X(PFNGLFRONTFACEPROC, FrontFace, "glFrontFace")                                                          \
    X(PFNGLPOLYGONMODEPROC, PolygonMode, "glPolygonMode")                                                    \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset, "glPolygonOffset")                                              \
    X(PFNGLPOINTSIZEPROC, PointSize, "glPointSize")                                                          \
    X(PFNGLPOINTPARAMETERIPROC, PointParameteri, "glPointParameteri")                                        \
    X(PFNGLGETFLOATVPROC, GetFloatv, "glGetFloatv")                                                          \
    X(PFNGLSTENCILFUNCSEPARATEPROC, StencilFuncSeparate, "glStencilFuncSeparate")                            \
    X(PFNGLSTENCILOPSEPARATEPROC, StencilOpSeparate, "glStencilOpSeparate")                                  \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, "glPixelStorei")                                                    \
    X(PFNGLFLUSHPROC, Flush, "glFlush")                                                                      \
    X(PFNGLFINISHPROC, Finish, "glFinish")                                                                   \
    X(PFNGLGENTEXTURESPROC, GenTextures, "glGenTextures")                                                    \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, "glDeleteTextures")                                           \
    X(PFNGLBINDTEXTUREPROC, BindTexture, "glBindTexture")                                                    \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, "glActiveTexture")                                              \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, "glTexImage2D")                                                       \
    X(PFNGLTEXIMAGE3DPROC, TexImage3D, "glTexImage3D")                                                       \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, "glTexSubImage2D")                                              \
    X(PFNGLTEXSUBIMAGE3DPROC, TexSubImage3D, "glTexSubImage3D")                                              \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D, "glCompressedTexImage2D")                         \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, CompressedTexSubImage2D, "glCompressedTexSubImage2D")                \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, "glTexParameteri")                                              \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage, "glGetTexImage")                                                    \
    X(PFNGLGETCOMPRESSEDTEXIMAGEPROC, GetCompressedTexImage, "glGetCompressedTexImage")                      \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap, "glGenerateMipmap")                                           \
    X(PFNGLGENSAMPLERSPROC, GenSamplers, "glGenSamplers")                                                    \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers, "glDeleteSamplers")                                           \
    X(PFNGLBINDSAMPLERPROC, BindSampler, "glBindSampler")                                                    \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri, "glSamplerParameteri")                                  \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf, "glSamplerParameterf")                                  \
    X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv, "glSamplerParameterfv")                               \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, "glGenRenderbuffers")                                     \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, "glDeleteRenderbuffers")                            \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, "glBindRenderbuffer")                                     \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage, "glRenderbufferStorage")                            \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, "glGenFramebuffers")                                        \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, "glDeleteFramebuffers")                               \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, "glBindFramebuffer")                                        \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, "glFramebufferTexture2D")                         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, "glFramebufferRenderbuffer")                \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, "glCheckFramebufferStatus")                   \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, GetFramebufferAttachmentParameteriv,                     \
      "glGetFramebufferAttachmentParameteriv")                                                               \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, "glBlitFramebuffer")                                        \
    X(PFNGLREADPIXELSPROC, ReadPixels, "glReadPixels")                                                       \
    X(PFNGLREADBUFFERPROC, ReadBuffer, "glReadBuffer")                                                       \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer, "glDrawBuffer")                                                       \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers, "glDrawBuffers")                                                    \
    X(PFNGLGENBUFFERSPROC, GenBuffers, "glGenBuffers")                                                       \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, "glDeleteBuffers")                                              \
    X(PFNGLBINDBUFFERPROC, BindBuffer, "glBindBuffer")                                                       \
    X(PFNGLBUFFERDATAPROC, BufferData, "glBufferData")                                                       \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, "glBufferSubData")                                              \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, "glGenVertexArrays")                                        \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, "glDeleteVertexArrays")                               \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, "glBindVertexArray")                                        \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, "glEnableVertexAttribArray")                \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray, "glDisableVertexAttribArray")             \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, "glVertexAttribPointer")                            \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor, "glVertexAttribDivisor")                            \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f, "glVertexAttrib4f")                                           \
    X(PFNGLCREATESHADERPROC, CreateShader, "glCreateShader")                                                 \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, "glShaderSource")                                                 \
    X(PFNGLCOMPILESHADERPROC, CompileShader, "glCompileShader")                                              \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, "glGetShaderiv")                                                    \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, "glGetShaderInfoLog")                                     \
    X(PFNGLDELETESHADERPROC, DeleteShader, "glDeleteShader")                                                 \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, "glCreateProgram")                                              \
    X(PFNGLATTACHSHADERPROC, AttachShader, "glAttachShader")                                                 \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, "glLinkProgram")                                                    \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, "glGetProgramiv")                                                 \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, "glGetProgramInfoLog")                                  \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, "glDeleteProgram")                                              \
    X(PFNGLUSEPROGRAMPROC, UseProgram, "glUseProgram")                                                       \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, "glGetUniformLocation")                               \
    X(PFNGLUNIFORM1FVPROC, Uniform1fv, "glUniform1fv")                                                       \
    X(PFNGLUNIFORM2FVPROC, Uniform2fv, "glUniform2fv")                                                       \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv, "glUniform3fv")                                                       \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv, "glUniform4fv")                                                       \
    X(PFNGLUNIFORM1IVPROC, Uniform1iv, "glUniform1iv")                                                       \
    X(PFNGLUNIFORM2IVPROC, Uniform2iv, "glUniform2iv")                                                       \
    X(PFNGLUNIFORM3IVPROC, Uniform3iv, "glUniform3iv")                                                       \
    X(PFNGLUNIFORM4IVPROC, Uniform4iv, "glUniform4iv")                                                       \
    X(PFNGLUNIFORM1IPROC, Uniform1i, "glUniform1i")                                                          \
    X(PFNGLUNIFORM2FPROC, Uniform2f, "glUniform2f")                                                          \
    X(PFNGLUNIFORM4FPROC, Uniform4f, "glUniform4f")                                                          \
    X(PFNGLUNIFORMMATRIX2FVPROC, UniformMatrix2fv, "glUniformMatrix2fv")                                     \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv, "glUniformMatrix3fv")                                     \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, "glUniformMatrix4fv")                                     \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, "glDrawArrays")                                                       \
    X(PFNGLTEXBUFFERPROC, TexBuffer, "glTexBuffer")                                                          \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex, "glDrawElementsBaseVertex")                   \
    X(PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC, DrawElementsInstancedBaseVertex,                             \
      "glDrawElementsInstancedBaseVertex")                                                                   \
    X(PFNGLFENCESYNCPROC, FenceSync, "glFenceSync")                                                          \
    X(PFNGLDELETESYNCPROC, DeleteSync, "glDeleteSync")                                                       \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync, "glClientWaitSync")

namespace d3d9gl
{

// Plain pointers with no ownership: nothing has to be released, and a copy calls the same
// functions. The addresses are those found for the context that was current when Load ran, and on
// some platforms they may not hold for another context, so a new context calls for a new Load.
// Until then the members are null and calling one is undefined. After a failed Load some members
// may be set and others null, so the struct must not be used. GLFramebuffers keeps a const
// reference to one of these, so the struct has to outlive it.
struct GLFunctions
{
// Turns a row into a member declaration and ignores the quoted name, which matters only to Load.
// The semicolon is part of this macro because the list puts nothing between its rows. The null
// initialiser gives a struct that was never loaded a known state instead of stray addresses. The
// macro is undefined again straight after its use so that it does not reach the files that include
// this header. RE_GL_REQUIRED_FUNCTIONS has to stay defined, since Load expands it once more in
// its own source file.
#define RE_GL_DECLARE(type, member, name) type member = nullptr;
    // Expands to the declarations of all the required members, in the order of the list. Two rows
    // with the same member name fail to compile here as a redeclaration, and so does a row named
    // like one of the struct's own methods. The whole expansion counts as one source line, so a
    // compiler error in any row may be reported at this place. In a const GLFunctions the pointers
    // cannot be reassigned but can still be called, which is why HasExtension can be const and why
    // GLFramebuffers can work through a const reference.
    RE_GL_REQUIRED_FUNCTIONS(RE_GL_DECLARE)
#undef RE_GL_DECLARE

    // Optional: present from OpenGL 4.5 or with ARB_clip_control.
    PFNGLCLIPCONTROLPROC ClipControl = nullptr;

    // Loads every entry point for the current context; false when a required one is missing.
    bool Load();
    // Walks the current context's extension list and compares whole names, case included:
    // "GL_ARB_clip_control" can match, while "ARB_clip_control" without its prefix cannot. Nothing
    // is cached, so each call asks OpenGL for the count and then for one string after another
    // until a match; keep the answer if it is needed often. It calls GetIntegerv and GetStringi,
    // so it works only once those are loaded, and Load itself uses it only after its check for
    // missing functions. The name must not be null. A false result does not rule out a feature
    // that the context's version already includes as core.
    bool HasExtension(const char* name) const;
};

} // namespace d3d9gl
