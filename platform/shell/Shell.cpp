/*
 * Answers folder requests from environment variables and creates directories, reporting through
 * HRESULT values or the Win32 last error. A folder request picks a path, trims and measures it,
 * creates it if asked, and only then copies it to the caller.
 */
#include "platform/shell/Shell.h"

#include "platform/win32/WinErrors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

// The XDG folder named by the variable, or home + the fallback; empty without either.
std::string XdgFolder(const char* variable, const char* homeRelative)
{
    const char* value = std::getenv(variable);
    if (value && *value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return std::string();
    std::string folder = home;
    if (folder.back() != '/')
        folder += '/';
    return folder + homeRelative;
}

std::string WithoutTrailingSlashes(std::string folder)
{
    // Stops at one character so that the root "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path)
{
    if (!path)
        return E_INVALIDARG;
    // Cleared first, so each later failure leaves an empty string.
    path[0] = '\0';
    std::string found;
    switch (folder & ~CSIDL_FLAG_CREATE)
    {
    case CSIDL_APPDATA:
        found = XdgFolder("XDG_DATA_HOME", ".local/share");
        break;
    case CSIDL_INTERNET_CACHE:
        found = XdgFolder("XDG_CACHE_HOME", ".cache");
        break;
    default:
        return E_INVALIDARG;
    }
    found = WithoutTrailingSlashes(found);
    // The terminator needs a place as well, so the longest accepted path has MAX_PATH - 1 = 259
    // characters.
    if (found.empty() || found.size() >= static_cast<std::size_t>(MAX_PATH))
        return E_FAIL;
    if (folder & CSIDL_FLAG_CREATE)
    {
        std::error_code error;
        std::filesystem::create_directories(found, error);
        // A folder that already exists is no error, so the result is judged by the error code and
        // by whether a directory is really there.
        if (error || !std::filesystem::is_directory(found, error))
            return E_FAIL;
    }
    std::memcpy(path, found.c_str(), found.size() + 1);
    return S_OK;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES)
{
    if (!path || !*path)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(path, 0777) == 0)
        return TRUE;
    // Saved at once, since later calls may change errno.
    const int reason = errno;
    if (reason == EEXIST)
        SetLastError(ERROR_ALREADY_EXISTS);
    else if (reason == ENOENT || reason == ENOTDIR)
        SetLastError(ERROR_PATH_NOT_FOUND);
    else
        SetLastError(Win32ErrorFromErrno(reason));
    return FALSE;
}
