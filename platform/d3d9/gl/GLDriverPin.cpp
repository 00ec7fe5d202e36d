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
    const char* markers[] = {"libGL", "libEGL", "libglapi", "_dri.so", "libgallium", "libLLVM"};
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
    static std::once_flag pinned;
    std::call_once(pinned, [] { dl_iterate_phdr(PinIfDriver, nullptr); });
}

} // namespace d3d9gl
