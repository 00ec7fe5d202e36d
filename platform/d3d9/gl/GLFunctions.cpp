/*
 * Fills the table of OpenGL function pointers through SDL, then asks the context for its version
 * and extensions to settle whether the optional ClipControl is looked up.
 */
#include "platform/d3d9/gl/GLFunctions.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace d3d9gl
{

bool GLFunctions::Load()
{
    bool complete = true;
// Every row is looked up even after one has failed, since complete only gathers the results.
#define RE_GL_LOAD(type, member, name)                                                                       \
    member = reinterpret_cast<type>(SDL_GL_GetProcAddress(name));                                            \
    complete = complete && member != nullptr;
    RE_GL_REQUIRED_FUNCTIONS(RE_GL_LOAD)
#undef RE_GL_LOAD
    if (!complete)
        return false;
    GLint major = 0;
    GetIntegerv(GL_MAJOR_VERSION, &major);
    GLint minor = 0;
    GetIntegerv(GL_MINOR_VERSION, &minor);
    // A 4.5 context need not list the extension, so the version is tested first; 4.4 depends on
    // the list.
    if (major > 4 || (major == 4 && minor >= 5) || HasExtension("GL_ARB_clip_control"))
        ClipControl = reinterpret_cast<PFNGLCLIPCONTROLPROC>(SDL_GL_GetProcAddress("glClipControl"));
    return true;
}

bool GLFunctions::HasExtension(const char* name) const
{
    GLint count = 0;
    GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const auto* extension =
            reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

} // namespace d3d9gl
