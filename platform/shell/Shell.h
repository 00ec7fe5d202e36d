#pragma once

// Our stand-in for the shell's folder services. The application-data folder is the user's data folder
// of the XDG base directories: $XDG_DATA_HOME, or "~/.local/share" when that is unset, empty or not an
// absolute path (the XDG rules ignore relative ones). The cache folder follows the same rule with
// $XDG_CACHE_HOME and "~/.cache".

#include "platform/win32/Window.h"

inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_INTERNET_CACHE = 0x0020;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;
inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;
inline constexpr int MAX_PATH = 260;

// Writes the folder (no trailing '/') into `path`, which holds MAX_PATH characters. CSIDL_APPDATA and
// CSIDL_INTERNET_CACHE are known; with CSIDL_FLAG_CREATE the folder is created when missing. S_OK;
// E_INVALIDARG for another folder or a null path; E_FAIL when the folder cannot be had (no home,
// too long a path, or it cannot be created).
HRESULT SHGetFolderPathA(HWND window, int folder, HANDLE token, DWORD flags, LPSTR path);

// Creates one folder (its parent must exist). FALSE with ERROR_ALREADY_EXISTS when it exists,
// ERROR_PATH_NOT_FOUND when the parent is missing, ERROR_ACCESS_DENIED when it may not be made.
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);
