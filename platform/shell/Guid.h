#pragma once

// The COM identifier services the game names shared files with: new GUIDs (128 random bits with the
// version-4 and variant bits of a random GUID set), their registry text form and the task allocator
// that text is handed out by.

#include "platform/win32/Unknown.h"

using LPOLESTR = wchar_t*;

// S_OK with a new GUID; E_INVALIDARG for a null pointer; E_FAIL when no random bits can be had.
HRESULT CoCreateGuid(GUID* pguid);
// S_OK with *lplpsz pointing at "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hexadecimal),
// which the caller frees with CoTaskMemFree; E_INVALIDARG for a null pointer; E_OUTOFMEMORY.
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
void* CoTaskMemAlloc(SIZE_T cb);
// Frees what the task allocator handed out; null does nothing.
void CoTaskMemFree(void* pv);
