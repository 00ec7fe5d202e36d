/*
 * Finds the reason by probing the path in steps: stat, file type, then a trial open. A file that
 * passes them all was readable, so its contents get the blame.
 */
#include "coreengine/FileIO/PackageProblem.h"

#include "coreengine/FileIO/PathResolver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace
{

std::string SystemReason(int errnoValue)
{
    return std::generic_category().message(errnoValue);
}

} // namespace

std::string WhyPackageDidNotOpen(const char* path)
{
    if (path == nullptr)
        return std::string();
    const std::string diskPath = ResolveDiskPath(path);
    struct stat status;
    if (stat(diskPath.c_str(), &status) != 0)
        return errno == ENOENT ? std::string() : SystemReason(errno);
    if (!S_ISREG(status.st_mode))
        return "not a regular file";
    // stat needs no read permission on the file itself, so only an open reveals that reading is
    // refused.
    const int handle = open(diskPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return SystemReason(errno);
    close(handle);
    return "not a ZIP package";
}
