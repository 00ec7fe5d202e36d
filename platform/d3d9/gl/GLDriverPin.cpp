#include "platform/d3d9/gl/GLDriverPin.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <mutex>

namespace d3d9gl
{
namespace
{
bool IsDriverLibrary(const char* path)
{
    // The driver, and the windowing libraries SDL loads at run time to reach it.
    const char* markers[] = {"libGL",   "libEGL", "libglapi", "_dri.so",    "libgallium",
                             "libLLVM", "libX",   "libxcb",   "libwayland", "libdrm"};
    for (const char* marker : markers)
    {
        if (std::strstr(path, marker))
            return true;
    }
    return false;
}

int PinIfDriver(dl_phdr_info* info, size_t /*size*/, void* /*data*/)
{
    if (info->dlpi_name && *info->dlpi_name && IsDriverLibrary(info->dlpi_name))
    {
        // RTLD_NOLOAD only raises the reference of a library already loaded; the handle is kept.
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}
} // namespace

void PinLoadedDriver()
{
    dl_iterate_phdr(PinIfDriver, nullptr);
}

void PinDisplayLibraries()
{
    static std::once_flag pinned;
    std::call_once(pinned,
                   []
                   {
                       const char* libraries[] = {"libEGL.so.1", "libGLX.so.0", "libGL.so.1",
                                                  "libwayland-client.so.0", "libwayland-egl.so.1"};
                       // A library that is missing is simply not used; the handles are kept on purpose.
                       for (const char* library : libraries)
                           dlopen(library, RTLD_NOW | RTLD_NODELETE);
                   });
}

} // namespace d3d9gl
