// The display stack keeps some allocations for the life of the process (the D-Bus connection SDL
// opens, the X and EGL client libraries); they are not ours, so the leak checker passes over them.

#include <sanitizer/lsan_interface.h>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libLLVM\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libX11.so\n";
}
