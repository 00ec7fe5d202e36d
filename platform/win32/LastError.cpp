/*
 * Keeps the calling thread's last error and translates errno values into codes of the same kind.
 * The translation only returns a code; recording it takes a separate SetLastError call.
 */
#include "platform/win32/WinErrors.h"

#include <cerrno>

namespace
{
// One value per thread, so a failure on one thread cannot overwrite the code another is about to
// read.
thread_local DWORD tLastError = ERROR_SUCCESS;
}

DWORD GetLastError()
{
    return tLastError;
}

void SetLastError(DWORD errorCode)
{
    tLastError = errorCode;
}

DWORD Win32ErrorFromErrno(int errnoValue)
{
    switch (errnoValue)
    {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return ERROR_DEVICE_REMOVED;
    case EBUSY:
        return ERROR_SHARING_VIOLATION;
    case ETIMEDOUT:
        return ERROR_TIMEOUT;
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    // An unlisted errno value still yields an error code, so an unknown failure is not mistaken
    // for ERROR_SUCCESS.
    default:
        return ERROR_INVALID_FUNCTION;
    }
}
